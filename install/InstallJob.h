#pragma once
// The installation job: from the install-info answer to an installed client. Download,
// CRC check, ending a running client, extraction, configuration files, shortcuts,
// registry entries and the install events, in that order. Window-free: the progress
// window and the command-line front end both run it through JobUi.
#include <cstdint>
#include <string>

// What the job tells its front end. Called on the job's thread; an implementation hands
// the updates to its own thread as it needs.
class JobUi {
public:
    virtual ~JobUi() = default;
    // The stage text ("正在下载客户端程序，请稍后...", "正在解压客户端程序，请稍后...").
    virtual void SetNote(const std::wstring& text) = 0;
    // Once per received chunk: total size (0 when unknown) and bytes so far.
    virtual void DownloadProgress(uint64_t total, uint64_t current) = 0;
    // Before each archive item: 0 to 99.
    virtual void ExtractProgress(unsigned percent) = 0;
    // At the same moment: the item about to be unpacked (from 0) and how many there are.
    virtual void ExtractItem(unsigned /*item*/, unsigned /*count*/) {}
    // The percentage last shown; sent with the failure reports (a stale value will do).
    virtual int Percent() const = 0;
    // The shortcut name the shortcut step read from the staged dat.ini (empty when unset).
    virtual void ShortcutNameRead(const std::wstring& /*name*/) {}
};

enum class JobResult {
    Done,
    HttpsDownloadFailed,
    HttpDownloadFailed,
    CrcFailed,
    CloseClientFailed,
    CloseBrowserFailed,
    ExtractFailed,
    InstallDirFailed,      // the install directory cannot be created
    DatIniFailed,          // "dat.ini" cannot be written into the install directory
    VendorKeyFailed,       // the vendor key later runs read cannot be written
    UninstallEntryFailed,  // the uninstall entry cannot be written
    NetLinkFailed,         // "NetLink.dat" cannot be written into the install directory
};

// The error box text of a failed job; empty for Done.
const wchar_t* JobErrorText(JobResult result);

// Every level of the Windows-shaped path, created one after the other; true when all of
// them exist afterwards. A drive that does not exist is never made, and an empty path
// names no directory (false).
bool CreateDirectoryPath(const std::wstring& path);

// Runs the whole job on the calling thread (blocking for the transfer) with installDir
// and clientExe of the installer context and the package of the install-info answer.
// Failures end it at once; nothing written before is rolled back.
JobResult RunInstallJob(JobUi& ui);
