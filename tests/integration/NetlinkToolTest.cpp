// orvane-netlink as a user runs it, and the channel file the build embeds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/ChannelCipher.h"
#include "platform/Resources.h"
#include "support/Command.h"
#include "support/TestRoot.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;


class NetlinkTool : public ::testing::Test {
protected:
    // Every file the tool reads or writes lives under the temporary root, so the cases do not
    // disturb each other or the host.
    std::string Path(const char* name) const { return root_.path() + "/" + name; }
    // Runs the built orvane-netlink binary and returns its exit status. Its output lands in
    // tool-output.txt, which Output() reads back for failure messages and message checks.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), ORVANE_BINARY_DIR "/bin/orvane-netlink");
        return testing_support::RunCommand(args, Path("tool-output.txt"));
    }
    std::string Output() const { return ReadFileBytes(Path("tool-output.txt")); }

    testing_support::ScopedSystemRoot root_;
};

TEST_F(NetlinkTool, RoundTripsChannelFiles) {
    // The cases are CRLF INI text, lower-case keys with code page 936 bytes, a 5002-byte line, and
    // the empty text.
    const std::string texts[] = {
        "[Public]\r\nchannel=A1\r\nepCode=E9\r\n",
        "[public]\nCHANNEL = \xB1\xED\xB8\xF1\n",  // code page 936 bytes stay bytes
        std::string(5000, 'x') + "\r\n",
        "",
    };
    for (const std::string& text : texts) {
        WriteFileBytes(Path("plain.ini"), text);
        ASSERT_EQ(Run({"encrypt", Path("plain.ini"), Path("out.dat")}), 0) << Output();
        const std::string cipher = ReadFileBytes(Path("out.dat"));
        // The length is rounded up to a whole number of 8-byte blocks: 5002 bytes give 5008, and
        // the empty text gives 0.
        EXPECT_EQ(cipher.size(), (text.size() + 7) / 8 * 8);
        // The file must match the library's EncipherChannelText with the same key, so the tool and
        // the library cannot drift apart.
        EXPECT_EQ(cipher, EncipherChannelText(text, "tokavi47"));
        ASSERT_EQ(Run({"decrypt", Path("out.dat"), Path("back.ini")}), 0) << Output();
        // Decrypting must give back the exact original bytes, so any padding added by encrypt has
        // to be stripped again.
        EXPECT_EQ(ReadFileBytes(Path("back.ini")), text);
    }
}

TEST_F(NetlinkTool, TheEmbeddedChannelFileIsTheBuildsChannelText) {
    // The blob is looked up as type DATA, id 152. It is expected to be 32 bytes long and to
    // decipher to resources/channel.ini from the source tree.
    const auto res = platform::FindModuleResource(L"DATA", 152);
    ASSERT_NE(res, nullptr);
    const std::string embedded(static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res))),
                               platform::SizeofModuleResource(res));
    const std::string plain = ReadFileBytes(ORVANE_SOURCE_DIR "/resources/channel.ini");
    EXPECT_EQ(embedded.size(), 32u);
    EXPECT_EQ(DecipherChannelBytes(embedded, "tokavi47"), plain);
    EXPECT_NE(plain.find("[Public]"), std::string::npos);
}

TEST_F(NetlinkTool, RefusesTextsThatWouldLoseTheirTail) {
    // An 8-byte text whose last byte is 0x01 is expected to be refused with exit status 1 and a
    // message that mentions padding.
    WriteFileBytes(Path("plain.ini"), std::string("channel\x01", 8));
    EXPECT_EQ(Run({"encrypt", Path("plain.ini"), Path("out.dat")}), 1);
    EXPECT_NE(Output().find("padding"), std::string::npos) << Output();
}

TEST_F(NetlinkTool, DecryptKeepsWholeBlocksOfATruncatedFile) {
    // 13 bytes are one whole 8-byte block plus 5 stray bytes. Decrypt still exits 0 and warns, but
    // writes only the first block, "[Public]".
    WriteFileBytes(Path("in.dat"), EncipherChannelText("[Public]\r\nchannel=7\r\n", "tokavi47").substr(0, 13));
    ASSERT_EQ(Run({"decrypt", Path("in.dat"), Path("out.ini")}), 0);
    EXPECT_NE(Output().find("not a whole number of blocks"), std::string::npos) << Output();
    EXPECT_EQ(ReadFileBytes(Path("out.ini")), "[Public]");
}

TEST_F(NetlinkTool, ReportsBadUse) {
    // Unreadable input, a directory given as input and an unwritable output path all give exit
    // status 1. An unknown verb or no arguments gives 2.
    EXPECT_EQ(Run({"encrypt", Path("missing.ini"), Path("out.dat")}), 1);
    EXPECT_NE(Output().find("cannot read"), std::string::npos);
    EXPECT_EQ(Run({"decrypt", root_.path(), Path("out.ini")}), 1);  // a directory
    EXPECT_NE(Output().find("cannot read"), std::string::npos) << Output();
    WriteFileBytes(Path("plain.ini"), "[Public]\r\n");
    EXPECT_EQ(Run({"encrypt", Path("plain.ini"), Path("no/such/dir/out.dat")}), 1);
    EXPECT_NE(Output().find("cannot write"), std::string::npos);
    EXPECT_EQ(Run({"shuffle", "a", "b"}), 2);
    EXPECT_EQ(Run({}), 2);
}

}  // namespace
