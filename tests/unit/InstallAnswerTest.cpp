/*
 * Tests for reading the server's install answer into a PackageInfo, and for the typed field reader
 * beneath it. Helpers build the JSON answer from raw fragments, so each row of the table can vary
 * one member's type or text. ReadInstallAnswer sorts each answer into Accepted, Unreadable,
 * NotSuccess or StateZero, and it changes the package only when it accepts. ReadJsonFields fills a
 * table of named, typed fields, and it takes a member only when its JSON type matches the declared
 * type.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/HttpInstallInfo.h"
#include "support/CaseName.h"

namespace {

// The success value is spliced in raw, so rows can pass false or a quoted string in place of the
// boolean.
std::string Answer(const std::string& data, const std::string& success = "true") {
    return "{\"isSuccess\": " + success + ", \"data\": " + data + "}";
}

// Size, crc and state are spliced in raw, so callers include the quotes when they want JSON
// strings; the default state is the string "1".
std::string Data(const std::string& size, const std::string& crc, const std::string& state = "\"1\"") {
    return "{\"state\": " + state + ", \"version\": \"2.0.1.3\", \"downUrl\": \"https://h/p.7z\", \"size\": " + size +
           ", \"crc\": " + crc + "}";
}

// Size and crc come as decimal strings, which is the form the reader accepts.
const std::string kGood = Answer(Data("\"1024\"", "\"305419896\""));

struct AnswerRow {
    std::string name;
    std::string response;
    InstallAnswer result;
    // Size, crc and version are compared only for accepted rows.
    int64_t size = 0;  // when accepted
    int64_t crc = 0;
    std::wstring version = L"2.0.1.3";
};

std::vector<AnswerRow> Rows() {
    return {
        {"good", kGood, InstallAnswer::Accepted, 1024, 305419896},
        {"status line first", "HTTP/1.1 200 OK\r\n" + kGood, InstallAnswer::Accepted, 1024, 305419896},
        {"comment allowed", "// current\n" + kGood, InstallAnswer::Accepted, 1024, 305419896},
        {"crc with top bit", Answer(Data("\"1\"", "\"4294967295\"")), InstallAnswer::Accepted, 1, 4294967295LL},
        {"size after blank", Answer(Data("\" 12\"", "\"7\"")), InstallAnswer::Accepted, 12, 7},
        {"negative size", Answer(Data("\"-5\"", "\"7\"")), InstallAnswer::Accepted, -5, 7},
        {"digits then text", Answer(Data("\"1024abc\"", "\"7\"")), InstallAnswer::Accepted, 1024, 7},
        {"size zero", Answer(Data("\"0\"", "\"7\"")), InstallAnswer::Accepted, 0, 7},
        {"state number 0", Answer(Data("\"3\"", "\"7\"", "0")), InstallAnswer::Accepted, 3, 7},
        {"state missing", Answer("{\"size\": \"3\", \"crc\": \"7\", \"version\": \"2.0.1.3\"}"),
         InstallAnswer::Accepted, 3, 7},
        {"version in Chinese", Answer("{\"version\": \"\xE7\x89\x88\xE6\x9C\xAC\", \"size\": \"1\", \"crc\": \"2\"}"),
         InstallAnswer::Accepted, 1, 2, L"版本"},
        {"version with an embedded NUL", Answer("{\"version\": \"2.0\\u0000.1\", \"size\": \"1\", \"crc\": \"2\"}"),
         InstallAnswer::Accepted, 1, 2, L"2.0"},
        {"version not a string", Answer("{\"version\": 2, \"size\": \"1\", \"crc\": \"2\"}"), InstallAnswer::Accepted,
         1, 2, L""},
        {"empty response", "", InstallAnswer::Unreadable},
        {"not JSON", "<html>busy</html>", InstallAnswer::Unreadable},
        {"JSON then CR LF", kGood + "\r\n", InstallAnswer::Unreadable},
        {"array root", "[1, 2]", InstallAnswer::Unreadable},
        {"number root", "5", InstallAnswer::Unreadable},
        {"string root", "\"ok\"", InstallAnswer::Unreadable},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), InstallAnswer::Unreadable},
        {"data is a string", Answer("\"package\""), InstallAnswer::Unreadable},
        {"data is an array", Answer("[]"), InstallAnswer::Unreadable},
        {"data missing", "{\"isSuccess\": true}", InstallAnswer::Unreadable},
        {"size no number", Answer(Data("\"unknown\"", "\"7\"")), InstallAnswer::Unreadable},
        {"size a number", Answer(Data("1024", "\"7\"")), InstallAnswer::Unreadable},
        {"crc empty", Answer(Data("\"1\"", "\"\"")), InstallAnswer::Unreadable},
        {"size out of range", Answer(Data("\"99999999999999999999\"", "\"7\"")), InstallAnswer::Unreadable},
        {"isSuccess false", Answer(Data("\"1\"", "\"7\""), "false"), InstallAnswer::NotSuccess},
        {"isSuccess as string", Answer(Data("\"1\"", "\"7\""), "\"true\""), InstallAnswer::NotSuccess},
        {"isSuccess missing", "{\"data\": " + Data("\"1\"", "\"7\"") + "}", InstallAnswer::NotSuccess},
        {"isSuccess false, data odd", Answer("5", "false"), InstallAnswer::NotSuccess},
        {"state 0", Answer(Data("\"1\"", "\"7\"", "\"0\"")), InstallAnswer::StateZero},
    };
}

class InstallAnswerRows : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(InstallAnswerRows, ReadsAsTheTableSays) {
    const AnswerRow& row = GetParam();
    // Pre-filled with values no row produces, so a refused answer that changes any field shows up.
    PackageInfo package{L"old", L"https://old/url", 77, 88};
    EXPECT_EQ(ReadInstallAnswer(row.response, &package), row.result);
    if (row.result == InstallAnswer::Accepted) {
        EXPECT_EQ(package.size, row.size);
        EXPECT_EQ(package.crc, row.crc);
        EXPECT_EQ(package.version, row.version);
    } else {
        // Nothing of a refused answer is kept, not even the text fields.
        EXPECT_EQ(package.version, L"old");
        EXPECT_EQ(package.downUrl, L"https://old/url");
        EXPECT_EQ(package.size, 77);
        EXPECT_EQ(package.crc, 88);
    }
}

INSTANTIATE_TEST_SUITE_P(All, InstallAnswerRows, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<AnswerRow>& info) {
                             // Row names contain spaces and punctuation, which gtest does not
                             // accept in test names, so they pass through CaseName together with
                             // the row index.
                             return testing_support::CaseName(info.index, info.param.name);
                         });

TEST(ReadJsonFields, TakesMembersOfTheDeclaredTypeOnly) {
    Json::Value value;
    value["n"] = 5;
    value["s"] = "text";
    value["b"] = true;
    // A numeric-looking string declared as an integer is skipped, not converted.
    value["wrong"] = "5";
    value["nothing"] = Json::Value();
    value["big"] = Json::Int64(5000000000);
    // One below the smallest 32-bit integer, which is skipped just as the large value above is.
    value["small"] = Json::Int64(-2147483649);
    JsonFields fields = {{"n", {Json::intValue}},       {"s", {Json::stringValue}},   {"b", {Json::booleanValue}},
                         {"wrong", {Json::intValue}},   {"nothing", {Json::stringValue}}, {"absent", {Json::booleanValue}},
                         {"big", {Json::intValue}},     {"small", {Json::intValue}}};
    ReadJsonFields(value, fields);
    EXPECT_EQ(fields["n"].integer, 5);
    EXPECT_EQ(fields["s"].text, "text");
    EXPECT_TRUE(fields["b"].flag);
    // Members whose type does not match, null members and absent members all leave their field at
    // its default.
    EXPECT_EQ(fields["wrong"].integer, 0);
    EXPECT_EQ(fields["nothing"].text, "");
    EXPECT_FALSE(fields["absent"].flag);
    EXPECT_EQ(fields["big"].integer, 0);  // beyond 32 bits: skipped, not thrown
    EXPECT_EQ(fields["small"].integer, 0);
}

TEST(ReadJsonFields, ValueThatIsNoObjectFillsNothing) {
    // A number, a string and an array each leave every field at its default.
    for (Json::Value value : {Json::Value(3), Json::Value("x"), Json::Value(Json::arrayValue)}) {
        JsonFields fields = {{"x", {Json::stringValue}}};
        ReadJsonFields(value, fields);
        EXPECT_EQ(fields["x"].text, "");
    }
}

}  // namespace
