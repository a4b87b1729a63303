/*
 * Builds each install report as one tab-separated content line (local time, the machine identity,
 * then the event fields), signs it with an MD5 over a secret and the project and business names,
 * and posts it through HttpInstallInfo::PostRequest. The single instance collects the machine
 * identity when it is constructed, and every later report reuses that identity. ReportEvent puts
 * the report type and event number in front of its text and hands the line to ReportData. The
 * post's response is only written to the log and never changes the result.
 */
#include "comm/InstallerReportData.h"

#include <map>

#include "comm/HttpInstallInfo.h"
#include "comm/Md5.h"
#include "orvane/BuildConfig.h"
#include "platform/Clock.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr char kProjectId[] = "Pellmora";
constexpr char kBusinessId[] = "TessavinLine2";
constexpr int kReportType = 28;
constexpr char kReportPath[] = "/commonReport/report";
constexpr size_t kEventPieces = 5;

// Local time with month, day, hour, minute and second zero-padded to two digits, separated by dots
// and colons.
std::string NowText() {
    const platform::LocalTime t = platform::LocalTimeNow();
    return FormatA("%d.%02d.%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

// Example with delimiter "\t" and text "a\t\tb\t": the pieces are "a", then "" (the two adjacent
// tabs), then "b". The trailing tab moves start to 5, which equals the size, so the loop returns
// with no further piece.
std::vector<std::string> SplitFields(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (text.empty() || delimiter.empty()) return pieces;
    size_t start = 0;
    while (true) {
        const size_t found = text.find(delimiter, start);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
        // Returning once start reaches the end is what keeps a trailing delimiter from adding an
        // empty piece.
        if (start >= text.size()) return pieces;
    }
}

// The event line is split at tabs and padded to five pieces, each padding piece being itself a
// tab. A ReportEvent line such as "28\t0\tx\ty\t" splits into four pieces, so one "\t" piece is
// added as the fifth.
std::string FormatReportContent(const std::string& timeText, const MachineIdentity& identity,
                                const std::string& eventLine) {
    std::string line = timeText + "\t" + identity.runId + "\t" + identity.macText + "\t\t\t" + identity.ipText + "\t\t";
    std::vector<std::string> pieces = SplitFields(eventLine, "\t");
    while (pieces.size() < kEventPieces) pieces.push_back("\t");
    // Cuts the list to five pieces, so event fields past the fifth are dropped.
    pieces.resize(kEventPieces);
    for (const std::string& piece : pieces) line += piece + "\t";
    return line + "\t";
}

// The secret goes both before and after the text, and the whole is converted to UTF-8 before
// hashing, the same conversion the posted body gets.
std::string SignReportContent(const std::string& contentLine) {
    const std::string secret = ORVANE_REPORT_SECRET;
    const std::string text = secret + kProjectId + "|" + kBusinessId + "|" + contentLine + secret;
    return Md5HexUpper(AnsiToUtf8(text));
}

// The mutex makes concurrent first calls create exactly one instance.
CInstallerReportData* CInstallerReportData::GetInstance() {
    static std::mutex lock;
    static CInstallerReportData* instance = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (instance == nullptr) instance = new CInstallerReportData();
    return instance;
}

// Replaces every field of identity_, so each call also produces a new run identifier.
bool CInstallerReportData::CollectIdentity() {
    identity_ = CollectMachineIdentity();
    return true;
}

void CInstallerReportData::ReportEvent(int32_t event, const std::string& detail, const std::string& extra) {
    ReportData(FormatA("%d\t%d\t%s\t%s\t", kReportType, event, detail.c_str(), extra.c_str()));
}

bool CInstallerReportData::ReportData(const std::string& eventLine) {
    const std::string content = FormatReportContent(NowText(), identity_, eventLine);
    const std::map<std::string, std::string> headers = {
        {"sign", SignReportContent(content)}, {"projectId", kProjectId}, {"businessId", kBusinessId}};
    const std::string body = AnsiToUtf8(content);
    std::string response;
    // The body is passed as a C string, so it ends at its first NUL character.
    HttpInstallInfo::Instance()->PostRequest(ORVANE_REPORT_HOST, kReportPath, headers, body.c_str(), response);
    WriteLog(LogLevel::Info, L"InstallerReportData", __LINE__, L"CInstallerReportData::ReportData",
             L"Post %ls  /commonReport/report [%ls]  response[%ls]", NarrowToWide(ORVANE_REPORT_HOST).c_str(),
             NarrowToWide(body).c_str(), NarrowToWide(response).c_str());
    return true;
}
