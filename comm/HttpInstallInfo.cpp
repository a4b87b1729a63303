/*
 * Asks the install service which client package is current. LoadChannelInfo deciphers the channel
 * file into NetLink.ini in the temporary directory, reads channel and epCode from it and reports
 * them. It clears both again for a plain installer. RequestInstallInfo builds the request body
 * from those two values and posts it through PostRequest. ReadInstallAnswer then parses the last
 * line of the answer, using ReadJsonFields to pull typed members out of JSON objects. Only an
 * accepted answer replaces the shared package fields.
 */
#include "comm/HttpInstallInfo.h"

#include <json/reader.h>

#include <algorithm>
#include <exception>
#include <mutex>

#include "comm/ChannelSettings.h"
#include "comm/HttpLibRequest.h"
#include "comm/InstallerReportData.h"
#include "orvane/BuildConfig.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "support/Log.h"
#include "support/TextUtil.h"

namespace {

constexpr char kUpdatePath[] = "/pc/UpdateRequest";
// Size in characters passed for each value read from NetLink.ini.
constexpr size_t kChannelBufferChars = 260;

#define INFO_LOG(level, ...) \
    WriteLog(level, L"HttpInstallInfo", __LINE__, L"HttpInstallInfo::RequestInstallInfo", __VA_ARGS__)

// A value inside a JSON string: quote, backslash and control characters escaped.
std::wstring EscapeForJson(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20) {
            out += FormatW(L"\\u%04x", static_cast<unsigned>(c));
        } else {
            out += c;
        }
    }
    return out;
}

// The standard decimal rule: leading blanks, an optional sign, the digits up to the first
// other character. No leading number or one out of range is no number.
bool ToInt64(const std::string& text, int64_t* out) {
    try {
        *out = std::stoll(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseLenient(const std::string& text, Json::Value* root) {
    try {
        Json::Reader reader;
        return reader.parse(text, *root);
    } catch (const std::exception&) {  // e.g. nesting past the reader's stack limit
        return false;
    }
}

std::string LastLine(const std::string& response) {
    // With no CR LF the whole response is taken. A response ending in CR LF yields empty text.
    const size_t split = response.rfind("\r\n");
    return split == std::string::npos ? response : response.substr(split + 2);
}

}  // namespace

void ReadJsonFields(Json::Value& value, JsonFields& fields) {
    // The non-const operator[] below inserts a null member for a missing name and turns a null
    // value into an object. This is why value is not const. Such members are then skipped as null.
    if (!value.isObject() && !value.isNull()) return;
    for (auto& [name, field] : fields) {
        const Json::Value& member = value[name];
        // The type must match exactly. A member "size": 12 against a stringValue field is skipped,
        // so text stays empty.
        if (member.isNull() || member.type() != field.type) continue;
        switch (field.type) {
            case Json::intValue:
                // jsoncpp keeps every integer as intValue; one beyond 32 bits would throw.
                if (member.isInt()) field.integer = member.asInt();
                break;
            case Json::stringValue: field.text = member.asString(); break;
            case Json::booleanValue: field.flag = member.asBool(); break;
            default: break;
        }
    }
}

std::string BuildUpdateRequestBody(const std::wstring& channel, const std::wstring& epCode) {
    // product and version always come first. The tabs and spaces are sent as they stand.
    std::string body = "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" ";
    if (channel.empty() && epCode.empty()) return body + "}";
    body += ", ";
    if (!channel.empty()) {
        body += "\"channelNo\" :  \"" + WideToChs(EscapeForJson(channel)) + "\"";
        // The comma goes in only when both members are present, so either one alone still closes
        // into valid JSON.
        if (!epCode.empty()) body += ",";
    }
    if (!epCode.empty()) body += "\"epCode\" :  \"" + WideToChs(EscapeForJson(epCode)) + "\"";
    return body + "}";
}

InstallAnswer ReadInstallAnswer(const std::string& response, PackageInfo* package) {
    Json::Value root;
    // An answer that parses to an array or a scalar stops here, before any member is read.
    if (!ParseLenient(LastLine(response), &root) || !root.isObject()) return InstallAnswer::Unreadable;

    JsonFields success = {{"isSuccess", JsonField{Json::booleanValue}}};
    ReadJsonFields(root, success);
    // Only a literal true goes on. A missing or non-boolean isSuccess leaves flag false.
    if (!success["isSuccess"].flag) return InstallAnswer::NotSuccess;

    Json::Value data = root["data"];
    // A missing data member is null and fills no field. Its empty size then fails ToInt64 below,
    // so such an answer ends as Unreadable.
    if (!data.isObject() && !data.isNull()) return InstallAnswer::Unreadable;
    JsonFields fields = {{"crc", JsonField{Json::stringValue}},
                         {"downUrl", JsonField{Json::stringValue}},
                         {"size", JsonField{Json::stringValue}},
                         {"state", JsonField{Json::stringValue}},
                         {"version", JsonField{Json::stringValue}}};
    ReadJsonFields(data, fields);
    // state is compared as text only. A numeric 0 is another type, stays empty and does not match.
    if (fields["state"].text == "0") return InstallAnswer::StateZero;

    // Every field is checked before any is replaced.
    PackageInfo read;
    // size and crc arrive as strings. For example "size": "1048576" gives 1048576, while "" or
    // "abc" refuses the whole answer.
    if (!ToInt64(fields["size"].text, &read.size) || !ToInt64(fields["crc"].text, &read.crc)) {
        return InstallAnswer::Unreadable;
    }
    // The version goes into the registry as text and is compared with what is read back
    // from there, which ends at a NUL: it ends there from the start.
    read.version = Utf8ToWide(fields["version"].text);
    // find gives npos when there is no NUL, so min keeps the whole text. With a NUL, for example
    // "1.2\0x", the text is cut to "1.2".
    read.version.resize(std::min(read.version.size(), read.version.find(L'\0')));
    read.downUrl = Utf8ToWide(fields["downUrl"].text);
    *package = read;
    return InstallAnswer::Accepted;
}

HttpInstallInfo* HttpInstallInfo::Instance() {
    // Function-local statics. The mutex guards only the first creation, and the object is never
    // deleted.
    static std::mutex lock;
    static HttpInstallInfo* instance = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (instance == nullptr) instance = new HttpInstallInfo();
    return instance;
}

void HttpInstallInfo::PostRequest(const char* host, const char* path,
                                  const std::map<std::string, std::string>& headers, const char* body,
                                  std::string& response) {
    httplib::Headers libraryHeaders;
    for (const auto& [name, value] : headers) libraryHeaders.emplace(name, value);
    // body must point to NUL-terminated text; it is sent up to its first NUL.
    httplib_request_muti(host, path, libraryHeaders, std::string(body), response);
}

void HttpInstallInfo::LoadChannelInfo() {
    const std::wstring temp = platform::GetTempDirectory();
    const std::string narrowTemp = WideToChs(temp);
    // A directory name without a code page 936 form would leave only "\NetLink.dat".
    if (!narrowTemp.empty()) {
        // The result is not checked: whatever NetLink.ini then holds is read below.
        DecipherFile(narrowTemp + "\\NetLink.dat", kChannelKey, narrowTemp + "\\NetLink.ini");
    }

    const std::wstring ini = temp + L"NetLink.ini";
    platform::ReadProfileString(L"Public", L"channel", L"", &channel, kChannelBufferChars, ini);
    platform::ReadProfileString(L"Public", L"epCode", L"", &epCode, kChannelBufferChars, ini);

    // Example: channel "A" and epCode "7" give "A|7|". Without an epCode the detail is "A|".
    std::string detail = WideToChs(channel) + "|";
    if (!epCode.empty()) detail += WideToChs(epCode) + "|";
    // The report goes out before the InstallType check, so a plain installer still reports the
    // identity it then drops.
    CInstallerReportData::GetInstance()->ReportEvent(REPORT_CHANNEL, detail, "");

    const std::wstring datIni = temp + L"\\dat.ini";
    platform::SetAttributes(datIni, platform::kAttrNormal);
    // Only the exact text "0" clears the identity. A missing key reads as empty and keeps it.
    if (ReadInstallerSetting(datIni, L"InstallType") == L"0") {
        channel.clear();
        epCode.clear();
    }
}

bool HttpInstallInfo::RequestInstallInfo() {
    // Runs on every request, so each request deciphers the file again and reports the channel
    // again. The body below depends on the values it leaves.
    LoadChannelInfo();
    INFO_LOG(LogLevel::Info, L" Get /pc/UpdateRequest Start");
    const std::string body = BuildUpdateRequestBody(channel, epCode);
    std::string response;
    // No extra headers. When neither attempt answered, response stays empty, and that empty text
    // is what ReadInstallAnswer parses.
    PostRequest(ORVANE_INSTALL_HOST, kUpdatePath, {}, body.c_str(), response);
    INFO_LOG(LogLevel::Info, L" Get /pc/UpdateRequest Start PostMessage[%ls]", NarrowToWide(body).c_str());
    INFO_LOG(LogLevel::Info, L" Get /pc/UpdateRequest response[%ls] ", NarrowToWide(LastLine(response)).c_str());

    // package is written only for Accepted; every other case leaves it as it was.
    switch (ReadInstallAnswer(response, &package)) {
        case InstallAnswer::Accepted:
            return true;
        case InstallAnswer::Unreadable:
            CInstallerReportData::GetInstance()->ReportEvent(REPORT_INFO_PARSE_FAILED, "0", "");
            INFO_LOG(LogLevel::Error, L" Get /pc/UpdateRequest readerUpdate.parse false");
            return false;
        case InstallAnswer::NotSuccess:
            INFO_LOG(LogLevel::Error, L" Get /pc/UpdateRequest Failed  isSuccess false");
            return false;
        case InstallAnswer::StateZero:
            INFO_LOG(LogLevel::Error, L" Get /pc/UpdateRequest Failed  state 0");
            return false;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}
