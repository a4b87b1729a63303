#include "cli/SetupRun.h"

#include <algorithm>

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
#include "comm/InstallerReportData.h"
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

std::wstring DayLogPath() {
    const CLog& log = CLog::Instance();
    const platform::LocalTime t = platform::LocalTimeNow();
    const std::wstring path = log.directory + log.filePrefix + FormatW(L"%04u%02u%02u.log", t.year, t.month, t.day);
    return Utf8ToWide(platform::SystemPathUtf8(path));
}

std::wstring ClientPath() {
    const CUIHelp& context = *CUIHelp::GetInstance();
    return JoinPathW(context.installDir, context.clientExe);
}

class Run {
public:
    Run(const SetupArguments& args, SetupConsole& console, SetupOutcome& outcome)
        : args_(args), console_(console), out_(outcome) {}

    SetupExit Go();

private:
    SetupExit Finish(SetupExit code) { return out_.exit = code; }
    SetupExit Fail(SetupExit code, const std::wstring& caption, const std::wstring& text) {
        out_.message = text;
        console_.Failure(caption, text);
        return Finish(code);
    }
    SetupExit RefuseDir(const InstallDirVerdict& verdict) {
        out_.installDir = verdict.dir;
        return Fail(SetupExit::BadArguments, verdict.caption.empty() ? L"orvane-setup" : verdict.caption,
                    verdict.message);
    }
    SetupExit Refuse(const std::string& why) {
        out_.message = Utf8ToWide(why);
        console_.Failure(L"orvane-setup", out_.message);
        return Finish(SetupExit::Refused);
    }

    _CHECKTYPE Probe();
    SetupExit OfferStandalone(_CHECKTYPE type);
    SetupExit Check(_CHECKTYPE type);
    SetupExit Install(_CHECKTYPE type);
    SetupExit ChooseDirectoryAndInstall();
    SetupExit RunJob();
    SetupExit StartCurrent(bool startFailureIsError);
    SetupExit Uninstall();
    SetupExit WithoutService(_CHECKTYPE type);
    SetupExit NothingToUninstall();
    bool StartClient();
    std::string Refusal(_CHECKTYPE type) const;

    const SetupArguments& args_;
    SetupConsole& console_;
    SetupOutcome& out_;
    std::wstring dir_;  // --dir as checked: '/' read as '\'
};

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
    if (ReadRegString(kVendorKey, L"Version", installed)) out_.installedVersion = installed;
    if (type != CHECK_NET_ERROR && type != CHECK_ENV_ERROR) {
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
    out_.standalonePackage = StandalonePackageAddress();
    const SetupExit code = type == CHECK_NET_ERROR ? SetupExit::NetworkError : SetupExit::EnvironmentError;
    Fail(code, kStartupCaption, StandaloneOfferText(type));
    console_.Say(L"stand-alone package: " + out_.standalonePackage);
    return code;
}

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

SetupExit Run::Go() {
    // A --dir that cannot be used is refused before the service is asked, so that it
    // gives the same answer online and offline.
    if (args_.command == SetupCommand::Install && args_.hasDir) {
        const InstallDirVerdict verdict = CheckInstallDirText(args_.dir);
        if (!verdict.ok) return RefuseDir(verdict);
        dir_ = verdict.dir;
        if (const std::string refusal = InstallDirRefusal(dir_, CUIHelp::GetInstance()->clientExe, args_.force);
            !refusal.empty()) {
            out_.installDir = dir_;
            return Fail(SetupExit::BadArguments, L"orvane-setup", Utf8ToWide("install refused: " + refusal));
        }
        if (const InstallDirVerdict trial = TryMakeInstallDir(dir_); !trial.ok) return RefuseDir(trial);
    }
    const _CHECKTYPE type = Probe();
    out_.installDir = CUIHelp::GetInstance()->installDir;
    out_.clientExe = CUIHelp::GetInstance()->clientExe;
    if (type == CHECK_NET_ERROR || type == CHECK_ENV_ERROR) {
        // Starting and removing need the registry alone.
        if (args_.command == SetupCommand::Start || args_.command == SetupCommand::Uninstall) {
            return WithoutService(type);
        }
        return OfferStandalone(type);
    }

    switch (args_.command) {
        case SetupCommand::Check: return Finish(SetupExit::Success);
        case SetupCommand::Install: return Install(type);
        case SetupCommand::Upgrade: return type == CHECK_UPGRADE ? RunJob() : Refuse(Refusal(type));
        case SetupCommand::Repair: return type == CHECK_REPAIR ? RunJob() : Refuse(Refusal(type));
        case SetupCommand::Uninstall:
            if (type == CHECK_UNINSTALL) return Uninstall();
            if (!ReadRegisteredInstallation().any) return NothingToUninstall();
            return Refuse(Refusal(type));
        case SetupCommand::Start: return type == CHECK_START ? StartCurrent(true) : Refuse(Refusal(type));
    }
    return Finish(SetupExit::BadArguments);
}

// install follows the probe as the windows do: the install options for a fresh install,
// the prompt's action for an installation that is there.
SetupExit Run::Install(_CHECKTYPE type) {
    if (type == CHECK_INSTALL) return ChooseDirectoryAndInstall();
    if (args_.hasDir) {
        const std::wstring wanted = JoinPathW(dir_, L"\\");
        if (ToUpperW(wanted) != ToUpperW(CUIHelp::GetInstance()->installDir)) {
            return Refuse("install refused: the client is installed in " +
                          WideToUtf8(CUIHelp::GetInstance()->installDir) +
                          "; --dir cannot move it (uninstall first)");
        }
    }
    if (type == CHECK_UPGRADE) return RunJob();
    if (type == CHECK_START) return StartCurrent(false);
    return Refuse(Refusal(type));
}

// The install options window: the directory typed (here --dir) or proposed, the same
// three checks, the same trailing backslash.
SetupExit Run::ChooseDirectoryAndInstall() {
    const std::wstring text = args_.hasDir ? dir_ : ProposeInstallPath();
    const PathCheck check = CheckInstallPath(text);
    if (check != PathCheck::Ok) {
        out_.installDir = text;
        return Fail(SetupExit::BadArguments, kStartupCaption, PathCheckMessage(check));
    }
    if (const std::string refusal = InstallDirRefusal(text, CUIHelp::GetInstance()->clientExe, args_.force);
        !refusal.empty()) {
        out_.installDir = text;
        return Fail(SetupExit::BadArguments, L"orvane-setup", Utf8ToWide("install refused: " + refusal));
    }
    CUIHelp::GetInstance()->installDir = JoinPathW(text, L"\\");
    out_.installDir = CUIHelp::GetInstance()->installDir;
    return RunJob();
}

SetupExit Run::RunJob() {
    const CUIHelp& context = *CUIHelp::GetInstance();
    console_.Say(L"install directory: " + context.installDir);
    SetupJobUi ui(console_.Progress());
    const JobResult result = RunInstallJob(ui);
    console_.Progress().Finish(result == JobResult::Done);
    out_.installDir = context.installDir;
    switch (result) {
        case JobResult::Done: break;
        case JobResult::HttpsDownloadFailed:
        case JobResult::HttpDownloadFailed: return Fail(SetupExit::DownloadFailed, L"错误", JobErrorText(result));
        case JobResult::CrcFailed: return Fail(SetupExit::CrcFailed, L"错误", JobErrorText(result));
        case JobResult::CloseClientFailed:
        case JobResult::CloseBrowserFailed: return Fail(SetupExit::ProcessNotEnded, L"错误", JobErrorText(result));
        case JobResult::ExtractFailed: return Fail(SetupExit::ExtractFailed, L"错误", JobErrorText(result));
        case JobResult::InstallDirFailed:
        case JobResult::DatIniFailed:
        case JobResult::VendorKeyFailed:
        case JobResult::UninstallEntryFailed:
        case JobResult::NetLinkFailed: return Fail(SetupExit::NotWritten, L"错误", JobErrorText(result));
    }
    out_.jobDone = true;
    console_.Say(L"installed version " + out_.serviceVersion + L" in " + context.installDir);
    if (!args_.noStart) StartClient();
    return Finish(SetupExit::Success);
}

bool Run::StartClient() {
    out_.clientStarted = StartInstalledClient();
    if (out_.clientStarted) {
        console_.Say(L"client started: " + ClientPath());
    } else {
        console_.Failure(L"orvane-setup", L"the client could not be started: " + ClientPath());
    }
    return out_.clientStarted;
}

// The start prompt's button: the channel file into the install directory, then the client.
SetupExit Run::StartCurrent(bool startFailureIsError) {
    console_.Say(L"已安装最新版");
    if (args_.noStart) return Finish(SetupExit::Success);
    CopyNetLinkToInstallDir();
    if (!StartClient() && startFailureIsError) {
        out_.message = L"the client could not be started: " + ClientPath();
        return Finish(SetupExit::ClientNotStarted);
    }
    return Finish(SetupExit::Success);
}

// The service could not be asked (or offered nothing): start and uninstall go on with
// what the registry says, as the probe would have read it.
SetupExit Run::WithoutService(_CHECKTYPE type) {
    const std::string why = type == CHECK_NET_ERROR ? "the install service could not be asked"
                                                    : "the install service offers no package";
    console_.Say(why + "; going on with the registered installation alone");
    const RegisteredInstallation installed = ReadRegisteredInstallation();
    if (args_.command == SetupCommand::Uninstall && !installed.any) return NothingToUninstall();
    if (!installed.complete) return Refuse(Refusal(CHECK_INSTALL));

    CUIHelp& context = *CUIHelp::GetInstance();
    context.installDir = installed.installDir;
    context.clientExe = installed.clientExe;
    out_.installDir = installed.installDir;
    out_.clientExe = installed.clientExe;
    out_.installedVersion = installed.version;
    console_.Say("installed: version " + WideToUtf8(installed.version) + " in " + WideToUtf8(installed.installDir));
    if (args_.command == SetupCommand::Uninstall) return Uninstall();

    if (!IsFile(ClientPath())) return Refuse(Refusal(CHECK_INSTALL));
    console_.Say("whether it is current is not known; starting it as it is");
    CopyNetLinkToInstallDir();
    if (!StartClient()) {
        out_.message = L"the client could not be started: " + ClientPath();
        return Finish(SetupExit::ClientNotStarted);
    }
    return Finish(SetupExit::Success);
}

SetupExit Run::NothingToUninstall() {
    out_.message = L"nothing to uninstall: no installation is registered";
    console_.Say(out_.message);
    return Finish(SetupExit::Success);
}

SetupExit Run::Uninstall() {
    const HandOffResult result = RunUninstallHandOff();
    switch (result) {
        case HandOffResult::Started:
            out_.uninstallerStarted = true;
            console_.Say(L"uninstaller started: " + JoinPathW(CUIHelp::GetInstance()->installDir, kUninstallerExe) +
                         L" " + kUninstallerArgument);
            return Finish(SetupExit::Success);
        case HandOffResult::CloseClientFailed:
        case HandOffResult::CloseBrowserFailed:
            return Fail(SetupExit::ProcessNotEnded, HandOffErrorCaption(result), HandOffErrorText(result));
        case HandOffResult::UninstallerMissing:
            return Fail(SetupExit::UninstallerMissing, HandOffErrorCaption(result), HandOffErrorText(result));
        case HandOffResult::UninstallerNotStarted:
            return Fail(SetupExit::UninstallerMissing, L"orvane-setup",
                        L"the uninstaller could not be started; see the day log");
    }
    return Finish(SetupExit::UninstallerMissing);
}

}  // namespace

SetupExit RunSetup(const SetupArguments& args, SetupConsole& console, SetupOutcome* outcome) {
    *outcome = SetupOutcome{};
    outcome->command = args.command;
    CLog::Instance().outputTargets = kLogToFileOnly;

    StartupSession session;
    switch (session.Start()) {
        case StartupResult::Ready: break;
        case StartupResult::AlreadyRunning:
            // The start-up showed its box; it is on standard error already.
            outcome->message = kAlreadyRunningText;
            return outcome->exit = SetupExit::AlreadyRunning;
        case StartupResult::ComFailed:
            outcome->message = L"COM could not be initialised";
            console.Failure(L"orvane-setup", outcome->message);
            return outcome->exit = SetupExit::StartupFailed;
    }
    CLog::Instance().outputTargets = kLogToFileOnly;
    outcome->logFile = DayLogPath();
    CInstallerReportData::GetInstance();
    CUIHelp::GetInstance();

    console.Say(std::string("orvane-setup ") + SetupCommandName(args.command));
    Run run(args, console, *outcome);
    run.Go();
    console.Say(L"day log: " + outcome->logFile);
    return outcome->exit;
}

int SetupMain(const std::vector<std::wstring>& args) {
    SetupArguments parsed;
    std::string error;
    if (!ParseSetupArguments(args, &parsed, &error)) {
        platform::WriteConsoleText(platform::StandardStream::Error, "orvane-setup: " + error + "\n" + SetupUsage());
        // A script that asked for JSON gets its object also when the rest did not parse.
        if (std::find(args.begin(), args.end(), L"--json") != args.end()) {
            SetupOutcome outcome;
            outcome.exit = SetupExit::BadArguments;
            outcome.message = Utf8ToWide(error);
            platform::WriteConsoleText(platform::StandardStream::Output, OutcomeJson(outcome));
        }
        return static_cast<int>(SetupExit::BadArguments);
    }
    if (parsed.help) {
        platform::WriteConsoleText(platform::StandardStream::Output, SetupUsage());
        return static_cast<int>(SetupExit::Success);
    }
    SetupConsole console(parsed.json, parsed.quiet);
    SetupOutcome outcome;
    RunSetup(parsed, console, &outcome);
    if (parsed.json) {
        outcome.messageBoxes = console.MessageBoxes();
        console.Json(OutcomeJson(outcome));
    }
    return static_cast<int>(outcome.exit);
}
