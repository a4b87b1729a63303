/*
 * Pins the exact JSON text that BuildUpdateRequestBody builds from its channel and epCode
 * arguments. In every expected body the fixed product and version fields come first. Each
 * non-empty argument then appends its own field with a fixed spacing. Channel text is sent in code
 * page 936. Quotes, backslashes and control characters are escaped so that a strict jsoncpp parse
 * reads the original values back.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <sstream>
#include <string>

#include "comm/HttpInstallInfo.h"

namespace {

// One expected body for each mix of empty and non-empty arguments; the spacing and tabs in each
// string must match byte for byte.
struct BodyRow {
    const wchar_t* channel;
    const wchar_t* epCode;
    std::string body;
};

const BodyRow kBodyRows[] = {
    {L"", L"", "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" }"},
    {L"A1", L"E9",
     "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"channelNo\" :  \"A1\",\"epCode\" :  \"E9\"}"},
    {L"A1", L"", "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"channelNo\" :  \"A1\"}"},
    {L"", L"E9", "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"epCode\" :  \"E9\"}"},
    // Channel values go out in code page 936.
    {L"表", L"", "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"channelNo\" :  \"\xB1\xED\"}"},
};

TEST(InstallInfoRequestBody, EveryRowOfTheBodyTable) {
    for (const BodyRow& row : kBodyRows) {
        EXPECT_EQ(BuildUpdateRequestBody(row.channel, row.epCode), row.body)
            << "channel " << row.channel << " epCode " << row.epCode;
    }
}

// With both arguments empty the body is the bare constant of the first table row, and its length
// is fixed at 39 bytes.
TEST(InstallInfoRequestBody, PlainInstallerSendsThe39CharacterConstant) {
    const std::string body = BuildUpdateRequestBody(L"", L"");
    EXPECT_EQ(body.size(), 39u);
}

// Strict mode rejects anything outside plain JSON, so an unescaped quote or a raw control byte in
// the body sets ok to false; the value is returned in that case too, but callers use it only after
// asserting ok.
Json::Value ParseStrict(const std::string& text, bool* ok) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    *ok = Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

TEST(InstallInfoRequestBody, QuotesBackslashesAndControlsAreEscaped) {
    struct Case {
        const wchar_t* channel;
        const wchar_t* epCode;
        const char* channelInBody;
        std::string channelValue;
        std::string epCodeValue;
    };
    const Case cases[] = {
        {L"A\"1", L"E\\9", "\"A\\\"1\"", "A\"1", "E\\9"},
        {L"\"", L"\"\"", "\"\\\"\"", "\"", "\"\""},
        {L"tab\there", L"line\r\n", "\"tab\\u0009here\"", "tab\there", "line\r\n"},
    };
    for (const Case& c : cases) {
        const std::string body = BuildUpdateRequestBody(c.channel, c.epCode);
        EXPECT_NE(body.find(c.channelInBody), std::string::npos) << body;
        bool ok = false;
        const Json::Value parsed = ParseStrict(body, &ok);
        ASSERT_TRUE(ok) << body;
        EXPECT_EQ(parsed["channelNo"].asString(), c.channelValue);
        EXPECT_EQ(parsed["epCode"].asString(), c.epCodeValue);
        EXPECT_EQ(parsed["product"].asInt(), 6);
    }
}

TEST(InstallInfoRequestBody, TrailByteThatLooksLikeABackslashIsLeftAlone) {
    // U+4E57 is 81 5C in code page 936: its second byte must not be escaped.
    EXPECT_EQ(BuildUpdateRequestBody(L"\u4E57", L""),
              "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"channelNo\" :  \"\x81\x5C\"}");
}

}  // namespace
