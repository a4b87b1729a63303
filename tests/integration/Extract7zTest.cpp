#include "install/Extract7z.h"
#include "install/ExtractSpace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/AddressSpace.h"
#include "support/Archives.h"
#include "support/ChildProcess.h"
#include "support/TestRoot.h"
#include "support/TextUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CraftedItem;
using testing_support::MakeArchiveWith7zz;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteCraftedArchive;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr wchar_t kOutDir[] = L"C:\\Program Files\\ZeruvoRedur";
constexpr wchar_t kPackage[] = L"C:\\Program Files\\ZeruvoRedur\\tmpClient";

// Every test unpacks a package made in its own system root into an output directory
// there; sources for the 7-Zip tool live beside it.
class Extract7zTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Native(kOutDir));
        source_ = root_.path() + "/source";
        fs::create_directories(source_);
    }

    std::string Native(const std::wstring& path) const { return root_.Native(path); }
    std::string Out(const std::string& relative) const { return Native(kOutDir) + "/" + relative; }
    void Source(const std::string& relative, const std::string& bytes) const {
        WriteFileBytes(source_ + "/" + relative, bytes);
    }
    void Pack(const std::string& switches, const std::vector<std::string>& inputs) const {
        ASSERT_TRUE(MakeArchiveWith7zz(Native(kPackage), source_, switches, inputs));
    }

    // Runs the extraction; the output and the progress values are kept.
    int Extract(const wchar_t* archive = kPackage, const wchar_t* outDir = kOutDir) {
        progress_.clear();
        items_.clear();
        ::testing::internal::CaptureStdout();
        const int result = Extract7zArchive(
            archive, outDir, [this](unsigned percent) { progress_.push_back(percent); },
            [this](unsigned item, unsigned count) { items_.push_back(std::to_string(item) + "/" + std::to_string(count)); });
        stdout_ = ::testing::internal::GetCapturedStdout();
        return result;
    }

    // What follows the banner (its own first lines end in a blank line).
    std::string AfterBanner() const {
        const size_t end = stdout_.find("\n\n", 1);
        return end == std::string::npos ? stdout_ : stdout_.substr(end + 2);
    }

    ScopedSystemRoot root_;
    std::string source_;
    std::vector<unsigned> progress_;
    std::vector<std::string> items_;  // "item/count" at each call
    std::string stdout_;
};

std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned x = seed;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 16) % 7 == 0 ? (x >> 8) : 'a' + (x >> 20) % 4);
    }
    return bytes;
}

struct Codec {
    const char* label;
    const char* switches;
};

class Extract7zCodecTest : public Extract7zTest, public ::testing::WithParamInterface<Codec> {};

// Each method the package may be packed with, on text, binary data and an executable.
TEST_P(Extract7zCodecTest, UnpacksEveryItemIntact) {
    const std::string text = Bytes(300000, 1);
    const std::string binary = Bytes(70000, 2);
    const std::string program = ReadFileBytes("/usr/bin/env");
    ASSERT_FALSE(program.empty());
    Source("readme.txt", text);
    Source("bin/data.bin", binary);
    Source("ovClient.exe", program);
    Pack(GetParam().switches, {"readme.txt", "bin", "ovClient.exe"});

    ASSERT_EQ(0, Extract()) << stdout_;
    EXPECT_EQ(text, ReadFileBytes(Out("readme.txt")));
    EXPECT_EQ(binary, ReadFileBytes(Out("bin/data.bin")));
    EXPECT_EQ(program, ReadFileBytes(Out("ovClient.exe")));
    EXPECT_THAT(stdout_, HasSubstr("\nEverything is Ok\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, Extract7zCodecTest,
    ::testing::Values(Codec{"Lzma2Solid", "-m0=LZMA2 -ms=on"},
                      Codec{"Lzma2NotSolid", "-m0=LZMA2 -ms=off"},
                      Codec{"LzmaSolid", "-m0=LZMA -ms=on"},
                      Codec{"LzmaNotSolid", "-m0=LZMA -ms=off"},
                      Codec{"Bcj", "-mf=BCJ -m0=LZMA2"},
                      Codec{"Bcj2", "-mf=BCJ2"},
                      // 7-Zip would put BCJ before PPMd on the executable, a pair the
                      // archive library cannot decode; PPMd is meant for the text anyway.
                      Codec{"PPMd", "-m0=PPMd -mf=off"},
                      Codec{"Deflate", "-m0=Deflate"},
                      Codec{"Stored", "-m0=Copy"}),
    [](const ::testing::TestParamInfo<Codec>& info) { return std::string(info.param.label); });

TEST_F(Extract7zTest, WritesTheMessagesOfEveryItem) {
    Source("a.txt", "A");
    fs::create_directories(source_ + "/empty");
    Pack("-m0=LZMA2", {"a.txt", "empty"});

    ASSERT_EQ(0, Extract());
    EXPECT_EQ(0u, stdout_.find("\n7z Decoder"));
    // 7-Zip lists directories first.
    EXPECT_EQ("Extracting empty/\nExtracting a.txt\n\nEverything is Ok\n", AfterBanner());
}

TEST_F(Extract7zTest, CreatesEmptyDirectoriesAndTheWayToNestedFiles) {
    fs::create_directories(source_ + "/d/inner");
    Source("a/b/c.txt", "deep");
    Pack("", {"d", "a/b/c.txt"});  // a and a/b are not stored as items

    ASSERT_EQ(0, Extract());
    EXPECT_TRUE(fs::is_directory(Out("d/inner")));
    EXPECT_EQ("deep", ReadFileBytes(Out("a/b/c.txt")));
    EXPECT_THAT(AfterBanner(), HasSubstr("Extracting a/b/c.txt\n"));
}

TEST_F(Extract7zTest, ProgressGoesBeforeEachItemAndNeverReaches100) {
    for (const char* name : {"1", "2", "3", "4"}) Source(name, name);
    Pack("", {"1", "2", "3", "4"});
    ASSERT_EQ(0, Extract());
    EXPECT_THAT(progress_, ElementsAre(0u, 25u, 50u, 75u));
    EXPECT_THAT(items_, ElementsAre("0/4", "1/4", "2/4", "3/4"));

    fs::remove(Native(kPackage));
    Pack("", {"1", "2", "3"});
    ASSERT_EQ(0, Extract());
    EXPECT_THAT(progress_, ElementsAre(0u, 33u, 66u));
    EXPECT_THAT(items_, ElementsAre("0/3", "1/3", "2/3"));
}

TEST_F(Extract7zTest, ArchiveOfZeroItems) {
    ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {}));
    ASSERT_EQ(0, Extract());
    EXPECT_TRUE(progress_.empty());
    EXPECT_TRUE(items_.empty());
    EXPECT_EQ("\nEverything is Ok\n", AfterBanner());
    EXPECT_EQ(1, std::distance(fs::directory_iterator(Native(kOutDir)), fs::directory_iterator()));
}

TEST_F(Extract7zTest, OutputDirectoryWithOrWithoutTrailingBackslash) {
    Source("x/y.txt", "y");
    Pack("", {"x"});
    ASSERT_EQ(0, Extract(kPackage, L"C:\\Program Files\\ZeruvoRedur\\"));
    EXPECT_EQ("y", ReadFileBytes(Out("x/y.txt")));
    fs::remove_all(Out("x"));
    ASSERT_EQ(0, Extract(kPackage, kOutDir));
    EXPECT_EQ("y", ReadFileBytes(Out("x/y.txt")));
}

TEST_F(Extract7zTest, ChineseNamesInTheArchiveAndALongChineseOutputDirectory) {
    Source("客户端/说明.txt", "你好");
    Pack("", {"客户端"});
    std::wstring outDir = L"C:\\安装目录";
    while (outDir.size() < 300) outDir += L"\\很长的目录名称";
    ASSERT_TRUE(fs::create_directories(Native(outDir)));
    const std::wstring package = outDir + L"\\tmpClient";
    fs::rename(Native(kPackage), Native(package));

    ASSERT_EQ(0, Extract(package.c_str(), outDir.c_str())) << stdout_;
    EXPECT_EQ("你好", ReadFileBytes(Native(outDir + L"\\客户端\\说明.txt")));
    // The console gets the name in code page 936.
    EXPECT_THAT(stdout_, HasSubstr("Extracting " + WideToChs(L"客户端/说明.txt") + "\n"));
}

TEST_F(Extract7zTest, StoredAttributesReadOnlyAndExecutable) {
    Source("locked.txt", "keep");
    Source("run.exe", ReadFileBytes("/usr/bin/env"));
    fs::permissions(source_ + "/locked.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(source_ + "/run.exe", fs::perms::owner_all);
    Pack("", {"locked.txt", "run.exe"});

    ASSERT_EQ(0, Extract());
    EXPECT_NE(0u, platform::GetAttributes(std::wstring(kOutDir) + L"\\locked.txt") &
                      platform::kAttrReadOnly);
    EXPECT_NE(fs::perms::none, fs::status(Out("run.exe")).permissions() & fs::perms::owner_exec);
    // Times are not restored: the file is as new as the extraction.
    const auto age = fs::file_time_type::clock::now() - fs::last_write_time(Out("locked.txt"));
    EXPECT_LT(age, std::chrono::minutes(1));
}

TEST_F(Extract7zTest, ExistingFilesAreReplaced) {
    Source("a.txt", "new");
    Pack("", {"a.txt"});
    WriteFileBytes(Out("a.txt"), "an older and longer content");
    ASSERT_EQ(0, Extract());
    EXPECT_EQ("new", ReadFileBytes(Out("a.txt")));
}

// A repair or upgrade meets the read-only files of the earlier installation: they are
// replaced, and the item's own attributes hold afterwards.
TEST_F(Extract7zTest, ReadOnlyFilesOfAnEarlierInstallationAreReplaced) {
    Source("plain.txt", "new plain");
    Source("locked.txt", "new locked");
    fs::permissions(source_ + "/locked.txt", fs::perms::owner_read | fs::perms::group_read);
    Pack("", {"plain.txt", "locked.txt"});
    for (const wchar_t* name : {L"plain.txt", L"locked.txt"}) {
        const std::wstring path = std::wstring(kOutDir) + L"\\" + name;
        WriteFileBytes(Native(path), "old");
        ASSERT_TRUE(platform::SetAttributes(path, platform::kAttrReadOnly));
    }

    ASSERT_EQ(0, Extract()) << stdout_;
    EXPECT_EQ("new plain", ReadFileBytes(Out("plain.txt")));
    EXPECT_EQ("new locked", ReadFileBytes(Out("locked.txt")));
    EXPECT_EQ(platform::kAttrNormal, platform::GetAttributes(std::wstring(kOutDir) + L"\\plain.txt"));
    EXPECT_EQ(platform::kAttrReadOnly, platform::GetAttributes(std::wstring(kOutDir) + L"\\locked.txt"));
}

// What lies in the output directory after an extraction, apart from the package.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (name != "tmpClient") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An item that fails leaves the file of the earlier installation under its name exactly as
// it was (bytes and read-only attribute), and no temporary file beside it; an item with no
// earlier file leaves nothing.
TEST_F(Extract7zTest, FailingItemLeavesTheEarlierFileAsItWas) {
    Source("1.txt", Bytes(5000, 3));
    Source("2.txt", Bytes(5000, 4));
    Pack("-m0=Copy", {"1.txt", "2.txt"});  // stored: the flip lands in the second item's bytes
    std::string bytes = ReadFileBytes(Native(kPackage));
    bytes[32 + 5000 + 100] ^= 0x40;
    WriteFileBytes(Native(kPackage), bytes);
    const std::wstring second = std::wstring(kOutDir) + L"\\2.txt";
    struct Case {
        const char* label;
        bool earlier;
        bool readOnly;
    } cases[] = {{"no earlier file", false, false}, {"earlier file", true, false}, {"earlier read-only file", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::SetAttributes(second, platform::kAttrNormal);
        fs::remove_all(Out("2.txt"));
        if (c.earlier) WriteFileBytes(Out("2.txt"), "the earlier installation's copy");
        if (c.readOnly) platform::SetAttributes(second, platform::kAttrReadOnly);

        EXPECT_EQ(1, Extract());
        EXPECT_THAT(AfterBanner(), HasSubstr("Extracting 2.txt\nERROR: CRC error\n"));
        EXPECT_EQ(Bytes(5000, 3), ReadFileBytes(Out("1.txt")));
        if (c.earlier) {
            EXPECT_EQ("the earlier installation's copy", ReadFileBytes(Out("2.txt")));
            EXPECT_EQ(c.readOnly ? platform::kAttrReadOnly : platform::kAttrNormal, platform::GetAttributes(second));
            EXPECT_THAT(Listing(Native(kOutDir)), ElementsAre("1.txt", "2.txt"));
        } else {
            EXPECT_THAT(Listing(Native(kOutDir)), ElementsAre("1.txt"));
        }
    }
}

// A target that cannot be replaced (a directory in its place, a file held open) stops the
// extraction there and stays as it was.
TEST_F(Extract7zTest, TargetThatCannotBeReplacedStopsTheExtraction) {
    Source("1.txt", "one");
    Source("2.txt", "two");
    Source("3.txt", "three");
    Pack("", {"1.txt", "2.txt", "3.txt"});
    const std::wstring second = std::wstring(kOutDir) + L"\\2.txt";

    fs::create_directories(Out("2.txt/inside"));
    EXPECT_EQ(1, Extract());
    EXPECT_EQ("Extracting 1.txt\nExtracting 2.txt\nERROR: can not replace output file\n\nERROR #11\n",
              AfterBanner());
    EXPECT_TRUE(fs::is_directory(Out("2.txt/inside")));
    EXPECT_THAT(Listing(Native(kOutDir)), ElementsAre("1.txt", "2.txt", "2.txt/inside"));

    fs::remove_all(Out("2.txt"));
    WriteFileBytes(Out("2.txt"), "old");
    platform::SetAttributes(second, platform::kAttrReadOnly);
    {
        platform::File holder = platform::File::Open(second, platform::FileAccess::Read, platform::FileShare::Read,
                                                     platform::FileCreate::OpenExisting);
        ASSERT_TRUE(holder.IsOpen());
        EXPECT_EQ(1, Extract());
        EXPECT_THAT(AfterBanner(), HasSubstr("ERROR: can not replace output file\n"));
    }
    EXPECT_EQ("old", ReadFileBytes(Out("2.txt")));
    EXPECT_EQ(platform::kAttrReadOnly, platform::GetAttributes(second));
    EXPECT_THAT(Listing(Native(kOutDir)), ElementsAre("1.txt", "2.txt"));
}

TEST_F(Extract7zTest, DamagedArchivesFail) {
    Source("a.txt", Bytes(100000, 5));
    Source("b.txt", Bytes(100000, 6));
    Pack("", {"a.txt", "b.txt"});
    const std::string whole = ReadFileBytes(Native(kPackage));
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"header only", whole.substr(0, 32)},
        {"empty file", ""},
        {"not an archive", "PK\x03\x04 this is something else entirely"},
        // Found by fuzzing: the allocation it asks for cannot be had.
        {"a header claiming an impossible size",
         ReadFileBytes(ORVANE_SOURCE_DIR "/tests/fuzz/corpus/Extract7zFuzzer/impossible-size.7z")},
        // Found by fuzzing: a start naming a header database of 2^48 bytes in a file of 104,
        // after which the decoder reserved 24 GB for one property of the database.
        {"a start naming a header database beyond the file",
         ReadFileBytes(ORVANE_SOURCE_DIR "/tests/fuzz/corpus/Extract7zFuzzer/header-size-beyond-file.7z")},
    };
    ASSERT_FALSE(cases[std::size(cases) - 2].bytes.empty());
    ASSERT_FALSE(cases[std::size(cases) - 1].bytes.empty());
    const std::string outputFile = root_.path() + "/extract-output.txt";
    for (const Case& c : cases) {
        WriteFileBytes(Native(kPackage), c.bytes);
        // A 32-bit installer has 2 GB of address space: damage is found without reserving
        // more than a fraction of it, even untouched, by the job's space check too.
        testing_support::ChildProcess child([&] {
            const uint64_t before = testing_support::ReadAddressSpace().current;
            uint64_t needed = 0;
            ExtractionNeeds(kPackage, kOutDir, &needed);
            const int result = Extract();
            const uint64_t grown = testing_support::ReadAddressSpace().peak - before;
            WriteFileBytes(outputFile, std::to_string(grown >> 20) + " MiB\n" + AfterBanner());
            return result;
        });
        ASSERT_TRUE(child.Started()) << c.label;
        EXPECT_EQ(1, child.Wait()) << c.label;
        const std::string output = ReadFileBytes(outputFile);
        const size_t reserved = std::stoul(output);
        EXPECT_LT(reserved, 256u) << c.label << ": MiB of address space reserved";
        EXPECT_THAT(output, HasSubstr("\nERROR")) << c.label;
        EXPECT_THAT(output, ::testing::Not(HasSubstr("Everything is Ok"))) << c.label;
    }
}

TEST_F(Extract7zTest, MethodTheDecoderLacksIsUnsupported) {
    Source("a.txt", "abc");
    Pack("-mf=ARM64", {"a.txt"});
    EXPECT_EQ(1, Extract());
    EXPECT_THAT(AfterBanner(), HasSubstr("\nERROR: decoder doesn't support this archive\n"));
}

TEST_F(Extract7zTest, BadArguments) {
    Source("a.txt", "abc");
    Pack("", {"a.txt"});
    EXPECT_EQ(-1, Extract(nullptr, kOutDir));
    EXPECT_EQ(-1, Extract(kPackage, L"C:\\missing"));
    EXPECT_EQ("", stdout_);  // no banner either
    WriteFileBytes(Native(L"C:\\a-file"), "x");
    EXPECT_EQ(-1, Extract(kPackage, L"C:\\a-file"));

    EXPECT_EQ(1, Extract(L"C:\\missing.7z", kOutDir));
    EXPECT_EQ("\nERROR: can not open input file\n", AfterBanner());
}

// Items that would land outside the output directory are refused before anything of
// them is written.
TEST_F(Extract7zTest, ItemsLeavingTheOutputDirectoryAreRefused) {
    const char* names[] = {"../evil.txt", "a/../../evil.txt", "/evil.txt", "C:/evil.txt",
                           "..\\evil.txt", "c:evil.txt"};
    for (const char* name : names) {
        fs::remove_all(Native(L"C:\\"));
        fs::create_directories(Native(kOutDir));
        ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {{"first.txt", "1"}, {name, "evil"}}));

        EXPECT_EQ(1, Extract()) << name;
        EXPECT_THAT(AfterBanner(), HasSubstr("\nERROR: item name leaves the output directory"))
            << name;
        EXPECT_EQ("1", ReadFileBytes(Out("first.txt"))) << name;
        for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
            EXPECT_NE("evil.txt", entry.path().filename()) << name << ": " << entry.path();
        }
    }
}

TEST_F(Extract7zTest, DotsInsideNamesAreFine) {
    ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {{"a/./b..c/..d", "ok"}, {".x/y.z", "ok"}}));
    ASSERT_EQ(0, Extract()) << stdout_;
    EXPECT_EQ("ok", ReadFileBytes(Out("a/b..c/..d")));
    EXPECT_EQ("ok", ReadFileBytes(Out(".x/y.z")));
}

// Names Windows cannot hold are refused here as Windows would, before anything of the item
// is written: there a device name or a data stream would be written instead of a file.
TEST_F(Extract7zTest, ItemNamesWindowsCannotHoldAreRefused) {
    const std::string names[] = {"con", "CON.txt", "sub/nul", "aux/readme", "com1.log", "LPT9",
                                 "file.txt:stream", "dir/a:b", std::string("a\x01") + "b", "tab\there",
                                 "what?", "star*", "a<b", "a>b", "pipe|", "say\"hi\"",
                                 "trailing.", "trailing ", "x../y"};
    for (const std::string& name : names) {
        for (bool directory : {false, true}) {
            SCOPED_TRACE(name + (directory ? " (directory)" : ""));
            fs::remove_all(Native(L"C:\\"));
            fs::create_directories(Native(kOutDir));
            ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {{"first.txt", "1"}, {name, directory ? "" : "x", directory}}));
            EXPECT_EQ(1, Extract());
            EXPECT_THAT(AfterBanner(), HasSubstr("\nERROR: item name is not one Windows can hold\n"));
            EXPECT_THAT(Listing(Native(kOutDir)), ElementsAre("first.txt"));
        }
    }
}

// The package lies in the install directory while it is read: an item of its name would
// replace it, and the job deletes that name afterwards.
TEST_F(Extract7zTest, ItemOfThePackagesOwnNameIsRefused) {
    for (const char* name : {"tmpClient", "TMPCLIENT", "./tmpClient"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {{"first.txt", "1"}, {name, "not the package"}}));
        const std::string package = ReadFileBytes(Native(kPackage));
        EXPECT_EQ(1, Extract());
        EXPECT_THAT(AfterBanner(), HasSubstr("\nERROR: item name is that of the package being unpacked\n"));
        EXPECT_EQ(package, ReadFileBytes(Native(kPackage)));
    }
    // Elsewhere below the directory the name is an ordinary one.
    ASSERT_TRUE(WriteCraftedArchive(Native(kPackage), {{"sub/tmpClient", "fine"}}));
    ASSERT_EQ(0, Extract()) << stdout_;
    EXPECT_EQ("fine", ReadFileBytes(Out("sub/tmpClient")));
}

}  // namespace
