/*
 * Checks how a setup outcome is written as JSON: one line holding the command, exit code and its
 * name, the message, reason and cause, the install type and its name, the directory and the
 * message boxes. Parse reads the text back with jsoncpp and records a failure with the text when
 * it is not valid JSON. The second test covers values never set and the name tables for exit codes
 * and install types.
 */
#include "cli/SetupOutcome.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>

#include "support/TestRoot.h"

namespace {

// EXPECT rather than ASSERT lets the helper return a value; on a parse error the errors and the
// text go into the failure.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << text;
    return value;
}

TEST(SetupOutcomeTest, JsonIsOneLineWithTheOutcomeAndTheSystemsText) {
    testing_support::ScopedSystemRoot root;
    SetupOutcome o;
    o.command = SetupCommand::Repair;
    o.exit = SetupExit::CrcFailed;
    o.message = L"client校验crc失败";
    o.reason = "crc-mismatch";
    o.cause = L"the downloaded package is not the one the install service announced";
    o.installType = 4;
    o.serviceVersion = L"2.0.0.10";
    o.installDir = L"D:\\Apps\\云电脑\\";
    o.messageBoxes = {L"错误: client校验crc失败"};

    const std::string text = OutcomeJson(o);
    // The only newline is the last character, so the object is written on one line that ends in a
    // newline.
    ASSERT_EQ(text.find('\n'), text.size() - 1) << text;
    const Json::Value v = Parse(text);
    EXPECT_EQ(v["command"].asString(), "repair");
    // CrcFailed is written as exit code 6 and as its name, so both forms are in the object.
    EXPECT_EQ(v["exitCode"].asInt(), 6);
    EXPECT_EQ(v["outcome"].asString(), "crc-failed");
    EXPECT_EQ(v["message"].asString(), "client校验crc失败");
    EXPECT_EQ(v["reason"].asString(), "crc-mismatch");
    EXPECT_EQ(v["cause"].asString(), "the downloaded package is not the one the install service announced");
    EXPECT_EQ(v["installType"].asInt(), 4);
    // Install type 4 is named CHECK_REPAIR by the table checked in the next test.
    EXPECT_EQ(v["installTypeName"].asString(), "CHECK_REPAIR");
    EXPECT_EQ(v["installDir"].asString(), "D:\\Apps\\云电脑\\");
    EXPECT_FALSE(v["jobDone"].asBool());
    ASSERT_EQ(v["messageBoxes"].size(), 1u);
    EXPECT_EQ(v["messageBoxes"][0].asString(), "错误: client校验crc失败");
}

TEST(SetupOutcomeTest, NotProbedIsNullAndEveryCodeHasAName) {
    testing_support::ScopedSystemRoot root;
    SetupOutcome o;
    o.exit = SetupExit::BadArguments;
    // commandKnown false makes command null, and an install type never set is null as well.
    o.commandKnown = false;
    const Json::Value v = Parse(OutcomeJson(o));
    EXPECT_TRUE(v["installType"].isNull());
    EXPECT_TRUE(v["command"].isNull()) << "no command was read";
    EXPECT_EQ(v["outcome"].asString(), "bad-arguments");

    // Codes 0 to 12 each have a real name.
    for (int code = 0; code <= 12; ++code) {
        EXPECT_STRNE(SetupExitName(static_cast<SetupExit>(code)), "unknown") << code;
    }
    const char* names[] = {"CHECK_NET_ERROR", "CHECK_INSTALL",   "CHECK_UPGRADE",  "CHECK_START",
                           "CHECK_REPAIR",    "CHECK_UNINSTALL", "CHECK_ENV_ERROR"};
    for (int code = 0; code <= 6; ++code) EXPECT_STREQ(InstallTypeName(code), names[code]);
    // The first number past the table gets the name unknown.
    EXPECT_STREQ(InstallTypeName(7), "unknown");
}

}  // namespace
