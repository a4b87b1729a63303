// Install event reports as the reporting service receives them.
#include <regex>
#include <string>

#include "CommFixture.h"
#include "comm/InstallerReportData.h"
#include "support/TextUtil.h"

namespace {

class Reports : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(StageCaBundle());
    }
    CInstallerReportData& reporter_ = *CInstallerReportData::GetInstance();
};

// Two events give two posted reports, and since server_.Reports() keeps only reports whose sign
// checked out, the size check also proves both were signed. Both share the timestamp shape
// "dddd.dd.dd dd:dd:dd", the run id, MAC and IP texts of the singleton's identity, and "28" in
// field 7; field 8 tells the events apart ("1" for the first, "5" for the second), and field 9
// carries the second event's "37".
TEST_F(Reports, ArriveSignedWithTheirFourteenFields) {
    StartServer();
    reporter_.ReportEvent(REPORT_DOWNLOAD_START, "", "");
    reporter_.ReportEvent(REPORT_DOWNLOAD_FAILED, "37", "");

    const auto reports = server_.Reports();  // only reports whose sign checked out
    ASSERT_EQ(reports.size(), 2u);
    const MachineIdentity& id = reporter_.Identity();
    for (const Json::Value& report : reports) {
        ASSERT_EQ(report["fields"].size(), 14u);
        EXPECT_EQ(report["scheme"].asString(), "https");
        EXPECT_TRUE(std::regex_match(report["fields"][0].asString(),
                                     std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})")));
        EXPECT_EQ(report["fields"][1].asString(), id.runId);
        EXPECT_EQ(report["fields"][2].asString(), id.macText);
        EXPECT_EQ(report["fields"][5].asString(), id.ipText);
        EXPECT_EQ(report["fields"][7].asString(), "28");
        EXPECT_EQ(report["sign"].asString().size(), 32u);
    }
    EXPECT_EQ(reports[0]["fields"][8].asString(), "1");
    EXPECT_EQ(reports[1]["fields"][8].asString(), "5");
    EXPECT_EQ(reports[1]["fields"][9].asString(), "37");
    EXPECT_EQ(id.runId.size(), 32u);

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("projectId"), "Pellmora");
    EXPECT_EQ(requests[0].Header("businessId"), "TessavinLine2");
    // One "Post" log line is written per request, so the count of two matches the two events one
    // to one.
    EXPECT_EQ(log_.Count(L"[Info]|Post 127.0.0.1  /commonReport/report ["), 2u) << log_.Text();
    EXPECT_TRUE(log_.Contains(L"]  response[{\"code\":0,\"message\":\"ok\"}]"));
}

// The channel text is converted to code page 936 by WideToChs before reporting; field 9 must come
// back as the expected UTF-8 byte sequence, with the ASCII "|E9|" tail passing through unchanged.
TEST_F(Reports, TextsInCodePage936ArriveInUtf8) {
    StartServer();
    reporter_.ReportEvent(REPORT_CHANNEL, WideToChs(L"频道|E9|"), "");
    const auto reports = server_.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["fields"][9].asString(), "\xE9\xA2\x91\xE9\x81\x93|E9|");
}

// The service signs with another secret, so it refuses the report with 403; ReportData still
// returns true, and the refusal shows up only in the log.
TEST_F(Reports, ServiceWithAnotherSecretRefusesThemAndTheAnswerIsOnlyLogged) {
    StartServer({"--secret", "SOMETHING-ELSE"});
    EXPECT_TRUE(reporter_.ReportData("28\t0\t\t\t"));
    EXPECT_TRUE(server_.Reports().empty());
    EXPECT_TRUE(log_.Contains(L"response[{\"code\":403,\"message\":\"sign mismatch\"}]")) << log_.Text();
}

// StartServer is never called, so nothing listens; ReportData still returns true, and the logged
// response is empty.
TEST_F(Reports, UnreachableServiceLeavesAnEmptyResponseAndGoesOn) {
    EXPECT_TRUE(reporter_.ReportData("28\t0\t\t\t"));
    EXPECT_TRUE(log_.Contains(L"]  response[]\r\n")) << log_.Text();
}

}  // namespace
