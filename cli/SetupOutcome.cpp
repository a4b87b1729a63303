/*
 * Builds the --json object from a SetupOutcome with JsonCpp. Every key is always written; an
 * unknown command and an unprobed install type are null rather than left out. The output is one
 * line of UTF-8 ending in a line break.
 */
#include "cli/SetupOutcome.h"

#include <json/json.h>

#include "support/TextUtil.h"

namespace {

Json::Value Text(const std::wstring& text) { return Json::Value(WideToUtf8(text)); }

}  // namespace

const char* InstallTypeName(int installType) {
    // The probe's codes index this table directly: 0 is CHECK_NET_ERROR and 6 is CHECK_ENV_ERROR.
    static const char* const names[] = {"CHECK_NET_ERROR", "CHECK_INSTALL",   "CHECK_UPGRADE",  "CHECK_START",
                                        "CHECK_REPAIR",    "CHECK_UNINSTALL", "CHECK_ENV_ERROR"};
    if (installType == -1) return "none";
    // Other negative numbers and numbers from 7 upward give "unknown".
    if (installType < 0 || installType >= static_cast<int>(std::size(names))) return "unknown";
    return names[installType];
}

std::string OutcomeJson(const SetupOutcome& o) {
    Json::Value root(Json::objectValue);
    root["command"] = o.commandKnown ? Json::Value(SetupCommandName(o.command)) : Json::Value();
    root["exitCode"] = static_cast<int>(o.exit);
    root["outcome"] = SetupExitName(o.exit);
    root["reason"] = o.reason;
    root["message"] = Text(o.message);
    root["cause"] = Text(o.cause);
    // Any negative type, not only -1, writes null for both keys.
    if (o.installType >= 0) {
        root["installType"] = o.installType;
        root["installTypeName"] = InstallTypeName(o.installType);
    } else {
        root["installType"] = Json::Value();
        root["installTypeName"] = Json::Value();
    }
    root["serviceVersion"] = Text(o.serviceVersion);
    root["installedVersion"] = Text(o.installedVersion);
    root["installDir"] = Text(o.installDir);
    root["clientExe"] = Text(o.clientExe);
    root["jobDone"] = o.jobDone;
    root["clientStarted"] = o.clientStarted;
    root["uninstallerStarted"] = o.uninstallerStarted;
    root["standalonePackage"] = Text(o.standalonePackage);
    root["logFile"] = Text(o.logFile);
    Json::Value boxes(Json::arrayValue);
    for (const std::wstring& box : o.messageBoxes) boxes.append(Text(box));
    root["messageBoxes"] = boxes;

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}
