#pragma once
// Install events reported to the reporting service: one signed line of tab-separated
// text per event, posted with HttpInstallInfo::PostRequest. Fire and forget.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "comm/MachineIdentity.h"

enum ReportEventType : int32_t {
    REPORT_INSTALL_DONE = 0,
    REPORT_DOWNLOAD_START = 1,
    REPORT_DOWNLOAD_DONE = 2,
    REPORT_DOWNLOAD_FAILED = 5,
    REPORT_CRC_FAILED = 6,
    REPORT_INFO_PARSE_FAILED = 7,
    REPORT_CHANNEL = 9,
};

// Pieces of text between delimiters: empty text or delimiter give none; a delimiter at
// the very end adds no empty piece, two adjacent ones add one.
std::vector<std::string> SplitFields(const std::string& text, const std::string& delimiter);

// The content line: fourteen fields, each followed by a tab (timeText is field 1, the
// event line fills fields 8 to 12).
std::string FormatReportContent(const std::string& timeText, const MachineIdentity& identity,
                                const std::string& eventLine);
// The "sign" header: MD5 over secret, project, business and content line, in UTF-8.
std::string SignReportContent(const std::string& contentLine);

class CInstallerReportData {
public:
    // Created on first use (collecting the machine identity); never destroyed.
    static CInstallerReportData* GetInstance();

    virtual bool CollectIdentity();         // the constructor's step; always true
    virtual void Unused() {}                // does nothing
    virtual bool UnusedWith(int) { return true; }

    // Sends "28 \t event \t detail \t extra \t" through ReportData.
    void ReportEvent(int32_t event, const std::string& detail, const std::string& extra);
    // Builds, signs and posts the report; always true.
    bool ReportData(const std::string& eventLine);

    const MachineIdentity& Identity() const { return identity_; }

private:
    CInstallerReportData() { CollectIdentity(); }

    MachineIdentity identity_;
};
