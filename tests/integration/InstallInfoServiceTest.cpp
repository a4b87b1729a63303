// The install-info request and the channel files against the development server.
#include <zlib.h>

#include <filesystem>
#include <string>

#include "CommFixture.h"
#include "comm/ChannelCipher.h"
#include "comm/ChannelSettings.h"
#include "comm/HttpInstallInfo.h"
#include "support/TextUtil.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The exact body sent when the channel identity is left out. Tabs and spacing are compared byte
// for byte.
const char kPlainBody[] = "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" }";

class InstallInfo : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        // The startup files are not staged when the base set-up has already skipped the test.
        if (IsSkipped()) return;
        StageStartupFiles();
    }

    void WriteChannel(const std::string& iniText) {
        // NetLink.dat is enciphered with kChannelKey, the key the code under test deciphers with.
        WriteFileBytes(TempFile(L"NetLink.dat"), EncipherChannelText(iniText, kChannelKey));
    }
    void WriteInstallType(const std::string& line) {
        // The dat.ini has CRLF line endings, an [Installer] section, a '#' line, and then the line
        // under test. An empty line leaves InstallType absent.
        WriteFileBytes(TempFile(L"dat.ini"), "\r\n[Installer]\r\n#\r\n" + line + "\r\n");
    }
    std::vector<std::string> Details(int event) const {
        // Keeps only the reports whose field 8 is the event number and returns their field 9 in
        // the order they arrived.
        std::vector<std::string> details;
        for (const Json::Value& r : server_.Reports()) {
            if (r["fields"][8].asString() == std::to_string(event)) details.push_back(r["fields"][9].asString());
        }
        return details;
    }

    // The singleton's state carries over between tests and cases, so each check reads only fields
    // the step before it has just set.
    HttpInstallInfo& info_ = *HttpInstallInfo::Instance();
};

TEST_F(InstallInfo, AnswerFillsThePackageFromTheServedFile) {
    StartServer();
    ASSERT_TRUE(info_.RequestInstallInfo()) << log_.Text();

    const std::string bytes = ReadFileBytes(package_);
    // crc32(0, Z_NULL, 0) gives zlib's initial value, so this is the CRC of the whole served file,
    // which the answer must announce.
    const uLong crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    EXPECT_EQ(info_.package.version, L"3.2.1.0");
    EXPECT_EQ(info_.package.downUrl, L"https://127.0.0.1/download/pkg.7z");
    EXPECT_EQ(info_.package.size, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(info_.package.crc, static_cast<int64_t>(crc));

    // The shipped dat.ini marks a plain installer: identity reported, then dropped.
    const auto requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/pc/UpdateRequest");
    EXPECT_EQ(requests.back().body, kPlainBody);
    EXPECT_EQ(Details(9), std::vector<std::string>{"1|E1|"});
    // The identity is reported in event 9 but not kept. The NetLink.ini deciphered from the
    // shipped NetLink.dat equals the channel.ini resource.
    EXPECT_TRUE(info_.channel.empty());
    EXPECT_EQ(ReadFileBytes(TempFile(L"NetLink.ini")), ReadFileBytes(ORVANE_SOURCE_DIR "/resources/channel.ini"));

    // The match includes "\r\n", so it counts only the bare start line, not the PostMessage line,
    // which shares the same prefix.
    EXPECT_EQ(log_.Count(L"[Info]| Get /pc/UpdateRequest Start\r\n"), 1u) << log_.Text();
    EXPECT_TRUE(log_.Contains(L"[Info]| Get /pc/UpdateRequest Start PostMessage[" + NarrowToWide(kPlainBody) + L"]\r\n"));
    EXPECT_TRUE(log_.Contains(L"[Info]| Get /pc/UpdateRequest response[{\"data\":"));
}

TEST_F(InstallInfo, ChannelIdentityGoesIntoTheBodyUnlessThePlainMarkIsSet) {
    struct Case {
        std::string installTypeLine;
        bool kept;
    };
    // The plain mark is set only by a value that trims to exactly "0". So "InstallType =  0  " is
    // plain, while "00", an empty value, "1" and an absent line keep the identity.
    const Case cases[] = {{"InstallType = 0", false}, {"InstallType =  0  ", false}, {"InstallType =", true},
                          {"InstallType = 00", true},  {"InstallType = 1", true},     {"", true}};
    StartServer();
    // The channel file is written once; only dat.ini changes from case to case.
    WriteChannel("[Public]\r\nchannel=A1\r\nepCode=E9\r\n");
    for (const Case& c : cases) {
        WriteInstallType(c.installTypeLine);
        ASSERT_TRUE(info_.RequestInstallInfo());
        const std::string body = server_.Requests().back().body;
        if (c.kept) {
            EXPECT_EQ(body, "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" , \"channelNo\" :  \"A1\",\"epCode\" :  \"E9\"}")
                << c.installTypeLine;
        } else {
            EXPECT_EQ(body, kPlainBody) << c.installTypeLine;
        }
    }
    // Event 9 goes out every time, also for the plain installer.
    EXPECT_EQ(Details(9), std::vector<std::string>(std::size(cases), "A1|E9|"));
}

TEST_F(InstallInfo, ChannelDetailOfEvent9) {
    struct Case {
        std::string ini;
        std::string detail;
        std::wstring channel;
    };
    // The detail is the channel plus '|', followed by epCode plus '|' only when there is an
    // epCode. Section and key names match regardless of case, values are trimmed, and 300 sevens
    // are cut to 259 both in the field and in the report.
    const Case cases[] = {
        {"[Public]\r\nchannel=A1\r\n", "A1|", L"A1"},
        {"[Public]\r\n", "|", L""},
        {"[Public]\r\nepCode=E9\r\n", "|E9|", L""},
        {"[public]\r\nCHANNEL = \xB1\xED \r\nepcode=E9\r\n", "\xE8\xA1\xA8|E9|", L"表"},  // UTF-8 on the wire
        {"[Public]\r\nchannel=" + std::string(300, '7') + "\r\n", std::string(259, '7') + "|", std::wstring(259, L'7')},
    };
    StartServer();
    WriteInstallType("InstallType = 1");
    for (const Case& c : cases) {
        WriteChannel(c.ini);
        // LoadChannelInfo by itself sends event 9, so the newest report belongs to this case.
        info_.LoadChannelInfo();
        EXPECT_EQ(info_.channel, c.channel);
        EXPECT_EQ(Details(9).back(), c.detail);
    }
}

// A file enciphered under another key, and then missing files, must all leave the identity empty
// without failing.
TEST_F(InstallInfo, UnreadableChannelFilesGiveAnEmptyIdentity) {
    StartServer();
    WriteInstallType("InstallType = 1");
    // Under another key the text is noise without a section "Public".
    WriteFileBytes(TempFile(L"NetLink.dat"), EncipherChannelText("[Public]\r\nchannel=A1\r\n", "otherkey"));
    info_.LoadChannelInfo();
    EXPECT_EQ(info_.channel, L"");
    EXPECT_EQ(info_.epCode, L"");

    // Without NetLink.dat the NetLink.ini of an earlier run is read.
    WriteChannel("[Public]\r\nchannel=A1\r\n");
    // This load leaves a NetLink.ini behind, which the next load reads once the .dat file is gone.
    info_.LoadChannelInfo();
    std::filesystem::remove(TempFile(L"NetLink.dat"));
    info_.LoadChannelInfo();
    EXPECT_EQ(info_.channel, L"A1");
    std::filesystem::remove(TempFile(L"NetLink.ini"));
    info_.LoadChannelInfo();
    EXPECT_EQ(info_.channel, L"");
    // With both files gone, event 9 still goes out, carrying only the separator.
    EXPECT_EQ(Details(9).back(), "|");
}

struct FaultRow {
    const char* fault;
    // The value RequestInstallInfo must return for this fault.
    bool result;
    // Whether exactly one event-7 report is posted.
    bool event7;
    const wchar_t* errorLine;  // nullptr: none
};

TEST_F(InstallInfo, AnswersOfEveryKind) {
    // JSON that fails to parse posts event 7 and keeps the earlier package. Well-formed answers
    // with isSuccess false or state 0 are logged without event 7. The remaining faults still give
    // a valid package.
    const FaultRow rows[] = {
        {"not-json", false, true, L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"},
        {"json-crlf", false, true, L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"},
        {"size-nan", false, true, L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"},
        {"not-success", false, false, L"[Error]| Get /pc/UpdateRequest Failed  isSuccess false"},
        {"state-zero", false, false, L"[Error]| Get /pc/UpdateRequest Failed  state 0"},
        {"status-line", true, false, nullptr},
        {"size-zero", true, false, nullptr},
        {"wrong-crc", true, false, nullptr},
        {"https-empty", true, false, nullptr},
        {"https-500", false, true, L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"},
        // 8 MiB of blanks before the JSON line: refused unread on both schemes.
        {"answer-huge", false, true, L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.fault);
        // Each row gets a fresh root, log and server, so requests, reports and log lines do not
        // mix across rows.
        testing_support::ScopedSystemRoot root;
        testing_support::LogCapture log(root);
        StageStartupFiles();
        // The package is preset so that a failed request can be seen to leave every field as it
        // was.
        info_.package = PackageInfo{L"before", L"https://before/", 5, 6};
        testing_support::DevServer server(root.path());
        ASSERT_TRUE(server.Start({"--package", package_, "--fault", row.fault})) << server.Output();

        EXPECT_EQ(info_.RequestInstallInfo(), row.result);
        if (row.result) {
            EXPECT_NE(info_.package.version, L"before");
        } else {
            EXPECT_EQ(info_.package.version, L"before");
            EXPECT_EQ(info_.package.downUrl, L"https://before/");
            EXPECT_EQ(info_.package.size, 5);
        }
        // Counted from the posts: under https-500 the report itself meets the fault too.
        size_t event7 = 0;
        for (const auto& request : server.Requests()) {
            if (request.path != "/commonReport/report") continue;
            // A report body is tab-separated: field 8 is the event and fields 9 and 10 follow.
            // Event 7 carries "0" and an empty field.
            const std::vector<std::string> fields = SplitA(request.body, "\t");
            ASSERT_GE(fields.size(), 11u);
            if (fields[8] == "7") {
                ++event7;
                EXPECT_EQ(fields[9], "0");
                EXPECT_EQ(fields[10], "");
            }
        }
        EXPECT_EQ(event7, row.event7 ? 1u : 0u);
        if (row.errorLine != nullptr) EXPECT_EQ(log.Count(row.errorLine), 1u) << log.Text();
        else EXPECT_FALSE(log.Contains(L"[Error]|")) << log.Text();
    }
}

TEST_F(InstallInfo, NoServiceAtAllIsAParseFailure) {
    // Nothing listens: two empty attempts, then the parse failure (its event goes nowhere).
    EXPECT_FALSE(info_.RequestInstallInfo());
    EXPECT_TRUE(log_.Contains(L"[Info]| Get /pc/UpdateRequest response[] "));
    EXPECT_TRUE(log_.Contains(L"[Error]| Get /pc/UpdateRequest readerUpdate.parse false"));
}

}  // namespace
