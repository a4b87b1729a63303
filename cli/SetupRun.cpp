/*
 * Carries out one command-line setup run. RunSetup resets the outcome, runs the shared start-up
 * session and hands a Run object the arguments, console and outcome. Run::Go checks any --dir and
 * asks Probe for the install type. It then picks, by command and type, the install job, the client
 * start, the uninstaller hand-off or a refusal; when the service fails, start and uninstall fall
 * back to the registry. Each path records its exit code and reason through Finish, so RunSetup
 * reads the result from the outcome. Install directory, client name and install type live in the
 * CUIHelp instance: Probe, the directory choice and the registry fallback write them, and later
 * steps read them.
 */
#include "cli/SetupRun.h"

#include "app/StandalonePackage.h"
#include "app/Startup.h"
#include "app/UIHelp.h"
#include "app/UninstallHandOff.h"
#include "check/InstallProbe.h"
#include "cli/InstallDirArgument.h"
#include "cli/InstallDirGuard.h"
#include "cli/RegisteredInstallation.h"
#include "cli/SetupJobUi.h"
#include "comm/HttpInstallInfo.h"
#include "comm/HttpLibDownLoad.h"
#include "comm/InstallerReportData.h"
#include "comm/TransferFailures.h"
#include "install/ClientStart.h"
#include "install/InstallJob.h"
#include "install/Registration.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Paths.h"
#include "support/FileUtil.h"
#include "support/Log.h"
#include "support/TextUtil.h"
#include "ui/InstallPath.h"

namespace {

constexpr uint32_t kLogToFileOnly = 2;  // standard output belongs to the front end
// Transfer failures recorded under this path belong to the probe's service request;
// OfferStandalone keeps only those as the cause.
constexpr char kInstallInfoPath[] = "/pc/UpdateRequest";

// Gives the probe's console line and the default refusal a phrase for each probe type; a value
// outside the listed ones gets "unknown".
const char* Describe(_CHECKTYPE type) {
    switch (type) {
        case CHECK_NET_ERROR: return "the install service could not be asked";
        case CHECK_INSTALL: return "no installation is registered";
        case CHECK_UPGRADE: return "an installation of another version is registered";
        case CHECK_START: return "the current version is installed";
        case CHECK_REPAIR: return "the registered installation is to be repaired";
        case CHECK_UNINSTALL: return "the registered installation is to be removed";
        case CHECK_ENV_ERROR: return "the install service offers no package";
    }
    return "unknown";
}

// Joins the log directory, the log prefix and the local date as yyyymmdd, so month 3 and day 5 end
// the name in 0305.log. The path then goes through SystemPathUtf8 and back to wide text.
std::wstring DayLogPath() {
    const CLog& log = CLog::Instance();
    const platform::LocalTime t = platform::LocalTimeNow();
    const std::wstring path = log.directory + log.filePrefix + FormatW(L"%04u%02u%02u.log", t.year, t.month, t.day);
    return Utf8ToWide(platform::SystemPathUtf8(path));
}

// Reads the install directory and client name at call time, so after the registry fallback it
// points at the registered client.
std::wstring ClientPath() {
    const CUIHelp& context = *CUIHelp::GetInstance();
    return JoinPathW(context.installDir, context.clientExe);
}

// Lives only inside RunSetup and writes into the caller's outcome through out_. Each result Go
// returns has also been stored in out_.exit by Finish, either directly or through Fail or Refuse.
class Run {
public:
    Run(const SetupArguments& args, SetupConsole& console, SetupOutcome& outcome)
        : args_(args), console_(console), out_(outcome) {}

    SetupExit Go();

private:
    // The one place that sets exit and reason; returning the code lets callers end with return
    // Finish(...).
    SetupExit Finish(SetupExit code, const char* reason) {
        out_.reason = reason;
        return out_.exit = code;
    }
    // The failure's own text stays as it is; the cause, when known, follows it for the
    // reader and stands in "cause" of the JSON object.
    SetupExit Fail(SetupExit code, const std::string& reason, const std::wstring& caption, const std::wstring& text,
                   const std::wstring& cause = L"") {
        // Text and cause are kept apart for the outcome, while the console gets one line: text "X"
        // with cause "Y" prints as "X (Y)".
        out_.message = text;
        out_.cause = cause;
        console_.Failure(caption, cause.empty() ? text : text + L" (" + cause + L")");
        return Finish(code, reason.c_str());
    }
    // Records the directory as the verdict normalised it, and falls back to the program name when
    // the verdict brings no caption.
    SetupExit RefuseDir(const InstallDirVerdict& verdict) {
        out_.installDir = verdict.dir;
        return Fail(SetupExit::BadArguments, verdict.reason,
                    verdict.caption.empty() ? L"orvane-setup" : verdict.caption, verdict.message);
    }
    // Refusals carry no cause and end with the Refused exit code.
    SetupExit Refuse(const char* reason, const std::string& why) {
        out_.message = Utf8ToWide(why);
        console_.Failure(L"orvane-setup", out_.message);
        return Finish(SetupExit::Refused, reason);
    }
    SetupExit Refuse(_CHECKTYPE type) { return Refuse(RefusalReason(type), Refusal(type)); }
    SetupExit GuardDir(const std::wstring& dir);

    _CHECKTYPE Probe();
    SetupExit OfferStandalone(_CHECKTYPE type);
    SetupExit Check(_CHECKTYPE type);
    SetupExit Install(_CHECKTYPE type);
    SetupExit ChooseDirectoryAndInstall();
    SetupExit RunJob();
    SetupExit StartCurrent(bool startFailureIsError);
    SetupExit StartInstalled(bool startFailureIsError);
    SetupExit DownloadFailed(const std::wstring& text);
    static const char* DownloadReason(TransferFailureKind kind);
    SetupExit Uninstall();
    SetupExit WithoutService(_CHECKTYPE type);
    SetupExit NothingToUninstall();
    bool StartClient();
    std::string Refusal(_CHECKTYPE type) const;
    static const char* RefusalReason(_CHECKTYPE type);

    const SetupArguments& args_;
    SetupConsole& console_;
    SetupOutcome& out_;
    std::wstring dir_;  // --dir as checked: '/' read as '\'
};

// Passes "repair" or "uninstall" to the probe for those commands and an empty command line for
// every other. The resulting type is stored both in CUIHelp, for code that reads it there, and in
// the outcome.
_CHECKTYPE Run::Probe() {
    std::string commandLine = args_.command == SetupCommand::Repair      ? "repair"
                              : args_.command == SetupCommand::Uninstall ? "uninstall"
                                                                         : "";
    const _CHECKTYPE type = ProbeInstallType(commandLine);
    CUIHelp& context = *CUIHelp::GetInstance();
    context.installType = type;

    const PackageInfo& package = HttpInstallInfo::Instance()->package;
    out_.installType = type;
    out_.serviceVersion = package.version;
    std::wstring installed;
    // The installed version is taken only when the vendor key can be read, so it stays empty when
    // there is none.
    if (ReadRegString(kVendorKey, L"Version", installed)) out_.installedVersion = installed;
    // The service line is printed only when the probe type is neither of the two service failures.
    if (type != CHECK_NET_ERROR && type != CHECK_ENV_ERROR) {
        // A negative size is shown as 0 instead of wrapping to a huge value in the unsigned cast.
        console_.Say("service: version " + WideToUtf8(package.version) + ", package " +
                     FormatBytes(static_cast<uint64_t>(package.size < 0 ? 0 : package.size)));
    }
    if (!out_.installedVersion.empty()) {
        console_.Say("installed: version " + WideToUtf8(out_.installedVersion) + " in " +
                     WideToUtf8(context.installDir));
    }
    console_.Say(FormatA("install type: %d %s (%s)", static_cast<int>(type), InstallTypeName(type), Describe(type)));
    return type;
}

// Where the windows would offer the stand-alone package in the browser, its address is
// printed instead.
SetupExit Run::OfferStandalone(_CHECKTYPE type) {
    // The exit code tells a failed request (NetworkError) from a service that answered without a
    // package (EnvironmentError).
    out_.standalonePackage = StandalonePackageAddress();
    const SetupExit code = type == CHECK_NET_ERROR ? SetupExit::NetworkError : SetupExit::EnvironmentError;
    std::wstring cause;
    // Joins the texts of the service request's failures with "; "; failures of other paths taken
    // here are dropped.
    for (const TransferFailure& failure : TakeTransferFailures()) {
        if (failure.path != kInstallInfoPath) continue;
        cause += (cause.empty() ? L"" : L"; ") + Utf8ToWide(failure.text);
    }
    // For an environment error any collected text is replaced by the announcement of a zero size.
    if (type == CHECK_ENV_ERROR) cause = L"the install service announced a package of size 0";
    // Fail's return is not used, because the address still has to be printed after the failure
    // line.
    Fail(code, type == CHECK_NET_ERROR ? "service-unreachable" : "service-offers-no-package", kStartupCaption,
         StandaloneOfferText(type), cause);
    console_.Say(L"stand-alone package: " + out_.standalonePackage);
    return code;
}

// Builds a sentence naming the command and what to run instead, using the versions Probe stored in
// the outcome; other types fall back to Describe.
std::string Run::Refusal(_CHECKTYPE type) const {
    const std::string command = SetupCommandName(args_.command);
    switch (type) {
        case CHECK_INSTALL:
            return command + " refused: no complete installation is registered; run install";
        case CHECK_START:
            return command + " refused: the installed version " + WideToUtf8(out_.installedVersion) +
                   " is current; run start or repair";
        case CHECK_UPGRADE:
            return command + " refused: version " + WideToUtf8(out_.installedVersion) +
                   " is installed and the service offers " + WideToUtf8(out_.serviceVersion) + "; run upgrade";
        default:
            return command + " refused: " + Describe(type);
    }
}

// Types without a reason of their own share "state-refuses", e.g. start while the probe reports a
// repair.
const char* Run::RefusalReason(_CHECKTYPE type) {
    switch (type) {
        case CHECK_INSTALL: return "not-installed";
        case CHECK_START: return "already-current";
        case CHECK_UPGRADE: return "upgrade-due";
        default: return "state-refuses";
    }
}

// What install options would not see: a network drive, a foreign non-empty directory.
SetupExit Run::GuardDir(const std::wstring& dir) {
    // InstallDirRefusal returns empty text for an acceptable directory and otherwise fills reason;
    // --force is passed on. On success nothing in the outcome changes, so callers compare with
    // Success and then return out_.exit, which Fail has set.
    std::string reason;
    const std::string refusal = InstallDirRefusal(dir, CUIHelp::GetInstance()->clientExe, args_.force, &reason);
    if (refusal.empty()) return SetupExit::Success;
    out_.installDir = dir;
    return Fail(SetupExit::BadArguments, reason, L"orvane-setup", Utf8ToWide("install refused: " + refusal));
}

SetupExit Run::Go() {
    // A --dir that cannot be used is refused before the service is asked, so that it
    // gives the same answer online and offline.
    if (args_.command == SetupCommand::Install && args_.hasDir) {
        // The text check normalises the directory before the guard and the trial creation use it;
        // each step runs only when the one before passed.
        const InstallDirVerdict verdict = CheckInstallDirText(args_.dir);
        if (!verdict.ok) return RefuseDir(verdict);
        dir_ = verdict.dir;
        if (GuardDir(dir_) != SetupExit::Success) return out_.exit;
        if (const InstallDirVerdict trial = TryMakeInstallDir(dir_); !trial.ok) return RefuseDir(trial);
    }
    const _CHECKTYPE type = Probe();
    // Read after Probe so the outcome shows the values as they stand once the install state is
    // known.
    out_.installDir = CUIHelp::GetInstance()->installDir;
    out_.clientExe = CUIHelp::GetInstance()->clientExe;
    // Only start and uninstall go on after a service failure. Check, install, upgrade and repair
    // all end with the stand-alone offer and a network or environment exit code.
    if (type == CHECK_NET_ERROR || type == CHECK_ENV_ERROR) {
        // Starting and removing need the registry alone.
        if (args_.command == SetupCommand::Start || args_.command == SetupCommand::Uninstall) {
            return WithoutService(type);
        }
        return OfferStandalone(type);
    }

    switch (args_.command) {
        // check succeeds once the probe has answered; the type itself is already in the outcome.
        case SetupCommand::Check: return Finish(SetupExit::Success, "ok");
        case SetupCommand::Install: return Install(type);
        // upgrade and repair run the job only when the probe reports the matching state; otherwise
        // the refusal explains the state.
        case SetupCommand::Upgrade: return type == CHECK_UPGRADE ? RunJob() : Refuse(type);
        case SetupCommand::Repair: return type == CHECK_REPAIR ? RunJob() : Refuse(type);
        case SetupCommand::Uninstall:
            if (type == CHECK_UNINSTALL) return Uninstall();
            // A probe that does not report an uninstall still ends in success when nothing at all
            // is registered; when anything is registered, the command is refused.
            if (!ReadRegisteredInstallation().any) return NothingToUninstall();
            return Refuse(type);
        // A start of the current version treats a failed client start as an error.
        case SetupCommand::Start: return type == CHECK_START ? StartCurrent(true) : Refuse(type);
    }
    // Reached only for a command value outside the cases above.
    return Finish(SetupExit::BadArguments, "unknown-command");
}

// install follows the probe as the windows do: the install options for a fresh install,
// the prompt's action for an installation that is there.
SetupExit Run::Install(_CHECKTYPE type) {
    // A fresh install goes to the directory choice; for an existing installation, --dir may only
    // name the directory it is already in.
    if (type == CHECK_INSTALL) return ChooseDirectoryAndInstall();
    if (args_.hasDir) {
        // dir_ gets the trailing backslash that ChooseDirectoryAndInstall also adds, and both
        // sides are upper-cased, so d:\apps\x matches D:\Apps\X\.
        const std::wstring wanted = JoinPathW(dir_, L"\\");
        if (ToUpperW(wanted) != ToUpperW(CUIHelp::GetInstance()->installDir)) {
            return Refuse("installed-elsewhere", "install refused: the client is installed in " +
                          WideToUtf8(CUIHelp::GetInstance()->installDir) +
                          "; --dir cannot move it (uninstall first)");
        }
    }
    // An upgrade runs the job. A current installation is started, but a failed start is not an
    // error here. Other types are refused.
    if (type == CHECK_UPGRADE) return RunJob();
    if (type == CHECK_START) return StartCurrent(false);
    return Refuse(type);
}

// The install options window: the directory typed (here --dir) or proposed, the same
// three checks, the same trailing backslash.
SetupExit Run::ChooseDirectoryAndInstall() {
    // Without --dir the proposed path is used and goes through the same checks.
    const std::wstring text = args_.hasDir ? dir_ : ProposeInstallPath();
    PathCheck check = CheckInstallPath(text);
    // The free-space check runs only on a path that passed, against the package size the service
    // announced.
    if (check == PathCheck::Ok) check = CheckInstallSpace(text, HttpInstallInfo::Instance()->package.size);
    if (check != PathCheck::Ok) {
        out_.installDir = text;
        // Any check value other than the three named ones maps to "dir-drive-root".
        const char* reason = check == PathCheck::Empty     ? "dir-empty"
                             : check == PathCheck::NoDrive ? "dir-no-drive"
                             : check == PathCheck::NoSpace ? "dir-no-space"
                                                           : "dir-drive-root";
        return Fail(SetupExit::BadArguments, reason, kStartupCaption, PathCheckMessage(check));
    }
    // For --dir this is the second guard, since Go ran it already; a proposed path is guarded here
    // for the first time.
    if (GuardDir(text) != SetupExit::Success) return out_.exit;
    // Stored with the trailing backslash before RunJob, which prints it and runs the job.
    CUIHelp::GetInstance()->installDir = JoinPathW(text, L"\\");
    out_.installDir = CUIHelp::GetInstance()->installDir;
    return RunJob();
}

// Runs the install job with console progress, then turns each job result into an exit code, reason
// and cause; only a finished job sets jobDone and may start the client.
SetupExit Run::RunJob() {
    const CUIHelp& context = *CUIHelp::GetInstance();
    console_.Say(L"install directory: " + context.installDir);
    TakeTransferFailures();  // those of the probe and its reports are told already
    // The progress display is closed with the job's success flag before any failure line is
    // printed.
    SetupJobUi ui(console_.Progress());
    const JobResult result = RunInstallJob(ui);
    console_.Progress().Finish(result == JobResult::Done);
    out_.installDir = context.installDir;
    const std::wstring text = JobErrorText(result);
    switch (result) {
        case JobResult::Done: break;
        case JobResult::HttpsDownloadFailed:
        // Both download results go to DownloadFailed, which looks up the cause among the transfer
        // failures.
        case JobResult::HttpDownloadFailed: return DownloadFailed(text);
        case JobResult::CrcFailed:
            return Fail(SetupExit::CrcFailed, "crc-mismatch", L"错误", text,
                        L"the downloaded package is not the one the install service announced");
        case JobResult::CloseClientFailed:
            return Fail(SetupExit::ProcessNotEnded, "client-not-ended", L"错误", text,
                        L"a running " + context.clientExe + L" could not be ended");
        case JobResult::CloseBrowserFailed:
            return Fail(SetupExit::ProcessNotEnded, "browser-not-ended", L"错误", text,
                        std::wstring(L"a running ") + kBrowserComponentExe + L" could not be ended");
        case JobResult::ExtractFailed: return Fail(SetupExit::ExtractFailed, "extract-failed", L"错误", text);
        case JobResult::InstallDirFailed: return Fail(SetupExit::NotWritten, "install-dir-not-made", L"错误", text);
        case JobResult::DatIniFailed:
        case JobResult::NetLinkFailed: return Fail(SetupExit::NotWritten, "config-not-written", L"错误", text);
        case JobResult::VendorKeyFailed:
        case JobResult::UninstallEntryFailed: return Fail(SetupExit::NotWritten, "registry-not-written", L"错误", text);
    }
    out_.jobDone = true;
    console_.Say(L"installed version " + out_.serviceVersion + L" in " + context.installDir);
    // --no-start skips the client. A failed start still leaves the exit code Success, with
    // clientStarted false in the outcome.
    if (!args_.noStart) StartClient();
    return Finish(SetupExit::Success, "ok");
}

// The download's own text, and what went wrong on the wire or with the file.
SetupExit Run::DownloadFailed(const std::wstring& text) {
    std::string host;
    std::string packagePath;
    // The package URL is split to get its path, so only transfer failures of the package download
    // count.
    SplitUrl(WideToUtf8(HttpInstallInfo::Instance()->package.downUrl), host, packagePath);
    std::wstring cause;
    const char* reason = "download-failed";
    for (const TransferFailure& failure : TakeTransferFailures()) {
        if (failure.path != packagePath) continue;  // a report that failed meanwhile
        cause += (cause.empty() ? L"" : L"; ") + Utf8ToWide(failure.text);
        // With several matching failures, the reason follows the last one, while every text goes
        // into the cause.
        reason = DownloadReason(failure.kind);
    }
    // A file error reported through the console replaces both cause and reason, and names
    // tmpClient in the install directory.
    if (const std::wstring fileError = console_.LastFileError(); !fileError.empty()) {
        cause = L"the package could not be written to " + JoinPathW(CUIHelp::GetInstance()->installDir, L"tmpClient") +
                L": " + fileError;
        reason = "download-file-not-writable";
    }
    return Fail(SetupExit::DownloadFailed, reason, L"错误", text, cause);
}

// TLS and certificate failures share a reason; Other and any unlisted kind fall back to the
// generic one.
const char* Run::DownloadReason(TransferFailureKind kind) {
    switch (kind) {
        case TransferFailureKind::Connection: return "download-no-connection";
        case TransferFailureKind::Timeout: return "download-timeout";
        case TransferFailureKind::Tls:
        case TransferFailureKind::Certificate: return "download-tls-failed";
        case TransferFailureKind::Status: return "download-http-status";
        case TransferFailureKind::CutShort: return "download-cut-short";
        case TransferFailureKind::Other: break;
    }
    return "download-failed";
}

bool Run::StartClient() {
    // The result goes into the outcome and is returned; either way, one console line names the
    // client path.
    out_.clientStarted = StartInstalledClient();
    if (out_.clientStarted) {
        console_.Say(L"client started: " + ClientPath());
    } else {
        console_.Failure(L"orvane-setup", L"the client could not be started: " + ClientPath());
    }
    return out_.clientStarted;
}

// The start prompt's button: the channel file into the install directory, then the client.
SetupExit Run::StartInstalled(bool startFailureIsError) {
    // The channel file is copied whether or not the start then works, and its result is not looked
    // at.
    CopyNetLinkToInstallDir();
    // Only when startFailureIsError is set does a failed start end with ClientNotStarted.
    // StartClient has printed the failure already, so only the message is set here.
    if (!StartClient() && startFailureIsError) {
        out_.message = L"the client could not be started: " + ClientPath();
        return Finish(SetupExit::ClientNotStarted, "client-not-started");
    }
    return Finish(SetupExit::Success, "ok");
}

SetupExit Run::StartCurrent(bool startFailureIsError) {
    console_.Say(L"已安装最新版");
    // With --no-start nothing is copied or started, and the run succeeds.
    if (args_.noStart) return Finish(SetupExit::Success, "ok");
    return StartInstalled(startFailureIsError);
}

// The service could not be asked (or offered nothing): start and uninstall go on with
// what the registry says, as the probe would have read it.
SetupExit Run::WithoutService(_CHECKTYPE type) {
    const std::string why = type == CHECK_NET_ERROR ? "the install service could not be asked"
                                                    : "the install service offers no package";
    console_.Say(why + "; going on with the registered installation alone");
    // The registry decides from here. Uninstall with nothing registered succeeds; an incomplete
    // registration is refused as not installed, for both commands.
    const RegisteredInstallation installed = ReadRegisteredInstallation();
    if (args_.command == SetupCommand::Uninstall && !installed.any) return NothingToUninstall();
    if (!installed.complete) return Refuse(CHECK_INSTALL);

    // The registered directory and client replace what CUIHelp holds, so ClientPath and the
    // uninstaller line use the registered installation.
    CUIHelp& context = *CUIHelp::GetInstance();
    context.installDir = installed.installDir;
    context.clientExe = installed.clientExe;
    out_.installDir = installed.installDir;
    out_.clientExe = installed.clientExe;
    out_.installedVersion = installed.version;
    console_.Say("installed: version " + WideToUtf8(installed.version) + " in " + WideToUtf8(installed.installDir));
    if (args_.command == SetupCommand::Start) {
        // A registered client whose executable file is absent is refused like a missing
        // installation.
        if (!IsFile(ClientPath())) return Refuse(CHECK_INSTALL);
        console_.Say("whether it is current is not known; starting it as it is");
        // The results are read from out_.exit below, which StartInstalled and Uninstall set
        // through Finish or Fail.
        StartInstalled(true);
    } else {
        Uninstall();
    }
    // A success is relabelled so the outcome shows the service was not consulted; failures keep
    // their own reason.
    if (out_.exit == SetupExit::Success) out_.reason = "ok-without-service";
    return out_.exit;
}

SetupExit Run::NothingToUninstall() {
    // Nothing registered counts as a success with its own reason, not as a refusal.
    out_.message = L"nothing to uninstall: no installation is registered";
    console_.Say(out_.message);
    return Finish(SetupExit::Success, "nothing-to-uninstall");
}

SetupExit Run::Uninstall() {
    // Each hand-off result maps to an exit code and reason; both uninstaller failures share the
    // UninstallerMissing code and differ only in reason.
    const HandOffResult result = RunUninstallHandOff();
    switch (result) {
        case HandOffResult::Started:
            out_.uninstallerStarted = true;
            console_.Say(L"uninstaller started: " + JoinPathW(CUIHelp::GetInstance()->installDir, kUninstallerExe) +
                         L" " + kUninstallerArgument);
            return Finish(SetupExit::Success, "ok");
        case HandOffResult::CloseClientFailed:
            return Fail(SetupExit::ProcessNotEnded, "client-not-ended", HandOffErrorCaption(result),
                        HandOffErrorText(result));
        case HandOffResult::CloseBrowserFailed:
            return Fail(SetupExit::ProcessNotEnded, "browser-not-ended", HandOffErrorCaption(result),
                        HandOffErrorText(result));
        case HandOffResult::UninstallerMissing:
            return Fail(SetupExit::UninstallerMissing, "uninstaller-missing", HandOffErrorCaption(result),
                        HandOffErrorText(result));
        case HandOffResult::UninstallerNotStarted:
            return Fail(SetupExit::UninstallerMissing, "uninstaller-not-started", L"orvane-setup",
                        L"the uninstaller could not be started; see the day log");
    }
    // A result outside the cases finishes without a message.
    return Finish(SetupExit::UninstallerMissing, "uninstaller-missing");
}

}  // namespace

SetupExit RunSetup(const SetupArguments& args, SetupConsole& console, SetupOutcome* outcome) {
    *outcome = SetupOutcome{};
    // The outcome starts empty with reason "ok", so fields a run never reaches keep their
    // defaults.
    outcome->command = args.command;
    outcome->reason = "ok";
    // Set before the start-up session so that its logging stays off standard output too.
    CLog::Instance().outputTargets = kLogToFileOnly;

    StartupSession session;
    // Each failed start-up returns before the probe runs; only ComFailed prints through the
    // console.
    switch (session.Start()) {
        case StartupResult::Ready: break;
        case StartupResult::AlreadyRunning:
            // The start-up showed its box; it is on standard error already.
            outcome->message = kAlreadyRunningText;
            outcome->reason = "already-running";
            return outcome->exit = SetupExit::AlreadyRunning;
        case StartupResult::InstanceUnchecked:
            // The box is on standard error already; without the check no run may go on.
            outcome->message = kInstanceCheckFailedText;
            outcome->reason = "instance-check-failed";
            return outcome->exit = SetupExit::StartupFailed;
        case StartupResult::ComFailed:
            outcome->message = L"COM could not be initialised";
            outcome->reason = "startup-failed";
            console.Failure(L"orvane-setup", outcome->message);
            return outcome->exit = SetupExit::StartupFailed;
    }
    // Set again after Start so the file-only target holds for the rest of the run, whatever the
    // session set.
    CLog::Instance().outputTargets = kLogToFileOnly;
    outcome->logFile = DayLogPath();
    // The return values are discarded; the calls bring both instances into being before the run
    // uses them.
    CInstallerReportData::GetInstance();
    CUIHelp::GetInstance();

    console.Say(std::string("orvane-setup ") + SetupCommandName(args.command));
    Run run(args, console, *outcome);
    // Go's return is not needed, because the same code sits in outcome->exit.
    run.Go();
    // The day log path is printed after every run that got past start-up, whether it succeeded or
    // not.
    console.Say(L"day log: " + outcome->logFile);
    return outcome->exit;
}
