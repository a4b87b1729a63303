/*
 * Unit tests for platform::RegistryKey and DeleteRegistryTree, which keep each registry root as a
 * text hive in the registry editor's export format (HKCU.reg, HKLM.reg) under the ScopedSystemRoot
 * directory. A write reads the hive, changes one value and writes the file back, leaving every
 * line it did not set as it was, byte for byte. Reads go through Open and then QueryString, and
 * key paths and value names match regardless of letter case. Results are kRegistry codes: not
 * found, bad key for an unopened handle, access denied for an unreadable store, and more data for
 * a short buffer.
 */
#include "platform/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestRoot.h"

namespace {

namespace fs = std::filesystem;
using platform::DeleteRegistryTree;
using platform::RegistryKey;
using platform::RegistryRoot;
using testing_support::ReadFileBytes;
using testing_support::ScopedSystemRoot;
using testing_support::WriteFileBytes;
using ::testing::HasSubstr;

// The key path under the current-user root that most tests write to.
constexpr wchar_t kVendorKey[] = L"Software\\Orvane\\RurerAZ";

class RegistryTest : public ::testing::Test {
protected:
    // Returns the hive file's raw bytes, including any byte-order mark and the file's own line
    // breaks.
    std::string HiveText(const char* file) const {
        return ReadFileBytes(root_.path() + "/registry/" + file);
    }
    // Yields "<unset>" when the key cannot be opened. The round-trip cases also expect "<unset>"
    // for a value that is present but unparseable, so QueryString leaves the output untouched when
    // it cannot return a string.
    std::wstring Read(RegistryRoot root, const std::wstring& key, const std::wstring& name) const {
        RegistryKey k;
        std::wstring value = L"<unset>";
        if (k.Open(root, key) == platform::kRegistrySuccess) k.QueryString(name, &value);
        return value;
    }

    ScopedSystemRoot root_;
};

// Creating a key also creates its parents. The first write creates HKCU.reg, starting with the
// header and using CRLF breaks, while HKLM.reg is still not created.
TEST_F(RegistryTest, StringValuesGoToTheHiveFileOfTheirRoot) {
    RegistryKey key;
    ASSERT_EQ(platform::kRegistrySuccess, key.Create(RegistryRoot::CurrentUser, kVendorKey));
    ASSERT_EQ(platform::kRegistrySuccess,
              key.SetString(L"installDir", L"C:\\Program Files\\ZeruvoRedur\\"));
    ASSERT_EQ(platform::kRegistrySuccess, key.SetString(L"Start", L"ovClient.exe"));

    const std::string text = HiveText("HKCU.reg");
    // A position of 0 means the header is the very first bytes, with no byte-order mark in front
    // of it.
    EXPECT_EQ(0u, text.find("Windows Registry Editor Version 5.00\r\n"));
    EXPECT_THAT(text, HasSubstr("[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
                                "\"installDir\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\\"\r\n"
                                "\"Start\"=\"ovClient.exe\"\r\n"));
    EXPECT_FALSE(fs::exists(root_.path() + "/registry/HKLM.reg"));
    // Parents exist as keys of their own.
    EXPECT_THAT(text, HasSubstr("[HKEY_CURRENT_USER\\Software\\Orvane]\r\n"));
    // Nothing is left of the temporary files.
    for (const auto& entry : fs::directory_iterator(root_.path() + "/registry")) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp")));
    }
}

// The second Create differs in letter case and has a trailing backslash, yet reaches the same key.
// The second SetString replaces the first value instead of adding a second line.
TEST_F(RegistryTest, NamesMatchInAnyLetterCaseAndValuesAreReplaced) {
    RegistryKey key;
    ASSERT_EQ(0, key.Create(RegistryRoot::LocalMachine, L"SOFTWARE\\Vendor\\Entry"));
    ASSERT_EQ(0, key.SetString(L"DisplayVersion", L"1.0"));
    RegistryKey again;
    ASSERT_EQ(0, again.Create(RegistryRoot::LocalMachine, L"software\\VENDOR\\entry\\"));
    ASSERT_EQ(0, again.SetString(L"DISPLAYVERSION", L"2.0"));

    EXPECT_EQ(L"2.0", Read(RegistryRoot::LocalMachine, L"Software\\vendor\\Entry", L"displayversion"));
    const std::string text = HiveText("HKLM.reg");
    EXPECT_THAT(text, HasSubstr("\"DisplayVersion\"=\"2.0\""));  // the first spelling stays
    EXPECT_EQ(std::string::npos, text.find("1.0"));
    // Roots are separate stores, so the same path under the current-user root is unset.
    EXPECT_EQ(L"<unset>", Read(RegistryRoot::CurrentUser, L"Software\\Vendor\\Entry", L"DisplayVersion"));
}

// The values cover the characters that the export syntax escapes or could misread: quotes,
// backslashes (including a trailing one), CR, LF, tab, a surrogate pair, text that looks like a
// key line, and text that looks like a name=value pair. Each value is stored as v0 to v8 and must
// read back unchanged.
TEST_F(RegistryTest, TextsOfEveryKindReadBackUnchanged) {
    const std::wstring values[] = {
        L"", L"plain", L"Orvane云电脑", L"quote \" and backslash \\ and \\\\",
        L"trailing backslash\\", L"line\r\nbreak and\ttab", L"emoji \U0001F600 beyond the BMP",
        L"[not a key]", L"\"=\"",
    };
    RegistryKey key;
    ASSERT_EQ(0, key.Create(RegistryRoot::CurrentUser, kVendorKey));
    for (size_t i = 0; i < std::size(values); ++i) {
        ASSERT_EQ(0, key.SetString(L"v" + std::to_wstring(i), values[i]));
    }
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(values[i], Read(RegistryRoot::CurrentUser, kVendorKey, L"v" + std::to_wstring(i)))
            << i;
    }
}

// The caller's buffer holds *byteSize bytes at two bytes per UTF-16 unit; the value is
// stored without a terminating zero.
TEST_F(RegistryTest, BufferSizeSemantics) {
    RegistryKey key;
    ASSERT_EQ(0, key.Create(RegistryRoot::CurrentUser, kVendorKey));
    ASSERT_EQ(0, key.SetString(L"Version", L"2.0.1"));  // 10 bytes
    ASSERT_EQ(0, key.SetString(L"Wide", L"\U0001F600"));  // a surrogate pair: 4 bytes

    // bufferBytes is in bytes against a 130-unit (260-byte) buffer. For "2.0.1" (10 bytes), a
    // 12-byte buffer holds the text plus a zero in unit 5, and a 10-byte buffer holds only the
    // text, so unit 5 stays '#'. An 8-byte buffer gets nothing and the size is raised to the 10
    // needed. On not found, the size keeps its input of 260.
    struct Case {
        const wchar_t* name;
        uint32_t bufferBytes;
        int32_t result;
        uint32_t sizeAfter;
        std::wstring bufferAfter;  // the 8 characters of the buffer, '#' untouched
    } cases[] = {
        {L"Version", 260, platform::kRegistrySuccess, 10, std::wstring(L"2.0.1\0##", 8)},
        {L"Version", 12, platform::kRegistrySuccess, 10, std::wstring(L"2.0.1\0##", 8)},
        {L"Version", 10, platform::kRegistrySuccess, 10, L"2.0.1###"},  // no room for a zero
        {L"Version", 8, platform::kRegistryMoreData, 10, L"########"},
        {L"Wide", 4, platform::kRegistrySuccess, 4, L"\U0001F600#######"},
        {L"Wide", 2, platform::kRegistryMoreData, 4, L"########"},
        {L"Missing", 260, platform::kRegistryNotFound, 260, L"########"},
    };
    for (const Case& c : cases) {
        // A fresh buffer of '#' for each case shows exactly which units QueryString wrote.
        std::vector<wchar_t> buffer(130, L'#');
        uint32_t size = c.bufferBytes;
        EXPECT_EQ(c.result, key.QueryString(c.name, buffer.data(), &size)) << c.name << c.bufferBytes;
        EXPECT_EQ(c.sizeAfter, size) << c.name << c.bufferBytes;
        EXPECT_EQ(c.bufferAfter, std::wstring(buffer.data(), 8)) << c.name << c.bufferBytes;
    }
    // A null buffer with a size of 0 is a size query: it succeeds and reports the 10 bytes the
    // value needs.
    uint32_t size = 0;
    EXPECT_EQ(platform::kRegistrySuccess, key.QueryString(L"Version", nullptr, &size));
    EXPECT_EQ(10u, size);
}

// A failed Open leaves the handle closed, and calls on a closed handle return bad key rather than
// not found. A path made only of separators gives Create no key name, so it fails with not found.
TEST_F(RegistryTest, MissingKeysAndClosedHandles) {
    RegistryKey key;
    EXPECT_EQ(platform::kRegistryNotFound, key.Open(RegistryRoot::CurrentUser, kVendorKey));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(platform::kRegistryBadKey, key.SetString(L"a", L"b"));
    std::wstring value;
    EXPECT_EQ(platform::kRegistryBadKey, key.QueryString(L"a", &value));
    EXPECT_EQ(platform::kRegistryNotFound, key.Create(RegistryRoot::CurrentUser, L"\\\\"));
}

// Each key stores its own path as value x, so a read shows which key survived. RurerAZ2 shares
// RurerAZ's text prefix, so deleting RurerAZ must match whole path components.
TEST_F(RegistryTest, DeleteTreeRemovesTheKeyAndEverythingBelowOnly) {
    for (const wchar_t* path : {L"Software\\Orvane\\RurerAZ", L"Software\\Orvane\\RurerAZ\\Sub\\Deeper",
                                L"Software\\Orvane\\RurerAZ2", L"Software\\Other"}) {
        RegistryKey key;
        ASSERT_EQ(0, key.Create(RegistryRoot::CurrentUser, path));
        ASSERT_EQ(0, key.SetString(L"x", path));
    }
    // The path's letter case differs from how the keys were created, yet the whole subtree,
    // including Sub\Deeper, is removed. A second delete then finds nothing.
    EXPECT_EQ(platform::kRegistrySuccess, DeleteRegistryTree(RegistryRoot::CurrentUser, L"software\\orvane\\rurerAZ"));
    EXPECT_EQ(platform::kRegistryNotFound, DeleteRegistryTree(RegistryRoot::CurrentUser, kVendorKey));

    RegistryKey key;
    EXPECT_EQ(platform::kRegistryNotFound, key.Open(RegistryRoot::CurrentUser, kVendorKey));
    EXPECT_EQ(platform::kRegistryNotFound, key.Open(RegistryRoot::CurrentUser, L"Software\\Orvane\\RurerAZ\\Sub"));
    EXPECT_EQ(L"Software\\Orvane\\RurerAZ2", Read(RegistryRoot::CurrentUser, L"Software\\Orvane\\RurerAZ2", L"x"));
    EXPECT_EQ(L"Software\\Other", Read(RegistryRoot::CurrentUser, L"Software\\Other", L"x"));
    // An empty path would name the whole root, and it is refused with access denied.
    EXPECT_EQ(platform::kRegistryAccessDenied, DeleteRegistryTree(RegistryRoot::CurrentUser, L""));
}

// A hive edited by hand (other value types, comments, other roots) loses nothing when a
// value is written.
TEST_F(RegistryTest, LinesItDoesNotWriteItselfAreKept) {
    // The hand-written hive uses LF breaks and holds lines that SetString never writes itself: a
    // dword, a comment, a hex value continued over two lines, a default value written as @, a
    // hex(1) value, and a section for another root.
    WriteFileBytes(root_.path() + "/registry/HKCU.reg",
                   "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n"
                   "\"Count\"=dword:00000010\n"
                   "; a comment\n"
                   "\"Blob\"=hex:01,02,\\\n  03,04\n"
                   "@=\"default\"\n"
                   "\"Legacy\"=hex(1):41,00,42,00,00,00\n\n"
                   "[HKEY_CLASSES_ROOT\\.foo]\n"
                   "@=\"foofile\"\n");
    RegistryKey key;
    ASSERT_EQ(0, key.Create(RegistryRoot::CurrentUser, kVendorKey));
    ASSERT_EQ(0, key.SetString(L"Version", L"1.0.0.0"));

    const std::string text = HiveText("HKCU.reg");
    for (const char* kept : {"\"Count\"=dword:00000010\n", "; a comment\n",
                             "\"Blob\"=hex:01,02,\\\n  03,04\n", "@=\"default\"\n",
                             "[HKEY_CLASSES_ROOT\\.foo]\n@=\"foofile\"\n", "\"Version\"=\"1.0.0.0\""}) {
        EXPECT_THAT(text, HasSubstr(kept));
    }
    // The hex(1) value is read as a string, and an empty value name reads the @ default.
    EXPECT_EQ(L"AB", Read(RegistryRoot::CurrentUser, kVendorKey, L"Legacy"));
    EXPECT_EQ(L"default", Read(RegistryRoot::CurrentUser, kVendorKey, L""));
    std::wstring value;
    EXPECT_EQ(1630, key.QueryString(L"Count", &value));  // not a string
}

// The editor's UTF-16 export form: a byte-order mark, then UTF-16LE.
std::string Utf16Le(const std::wstring& text) {
    // Starts with the FF FE byte-order mark, then writes each character low byte first.
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
}

// Whatever the store reads it writes back byte for byte, apart from the value set: lines
// before the first key, blank lines, line breaks, a missing last line break, the encoding.
// A hex value continued over lines ending in a backslash takes only the lines that continue
// it, never the next key or value.
TEST_F(RegistryTest, HiveFilesRoundTrip) {
    struct Expected {
        const wchar_t* key;
        const wchar_t* name;
        std::wstring value;
    };
    // When a key is missing, Create adds each missing parent as an empty section, separated by
    // blank lines in the file's own break style. A value containing a line break is written as
    // hex(1) bytes. A file that lacked a final line break still lacks one after the added line.
    struct Case {
        const char* name;
        std::string before;
        const wchar_t* key;  // where `value` is set, made when missing
        const wchar_t* valueName;
        const wchar_t* value;
        // The exact bytes the hive must hold after the single SetString.
        std::string after;
        // Extra values that must still read correctly after the write, showing that lines around
        // the change were parsed and kept.
        std::vector<Expected> reads;
    } cases[] = {
        {"lines before the first key stay",
         "Windows Registry Editor Version 5.00\n; exported by hand\n\n"
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Version\"=\"1.0\"\n",
         kVendorKey, L"Version", L"2.0",
         "Windows Registry Editor Version 5.00\n; exported by hand\n\n"
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Version\"=\"2.0\"\n",
         {}},
        {"a new value goes before the blank line ending its key",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane]\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"installDir\"=\"C:\\\\x\\\\\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=\"b\"\r\n\r\n",
         kVendorKey, L"Start", L"ovClient.exe",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane]\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"installDir\"=\"C:\\\\x\\\\\"\r\n"
         "\"Start\"=\"ovClient.exe\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=\"b\"\r\n\r\n",
         {{kVendorKey, L"installDir", L"C:\\x\\"}}},
        {"a new key follows a blank line, with the file's line breaks",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"a\"=dword:00000001",
         kVendorKey, L"Version", L"1",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"a\"=dword:00000001\n\n"
         "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Orvane]\n\n[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n"
         "\"Version\"=\"1\"\n",
         {}},
        {"no header line and no last line break",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"Version\"=\"1.0\"",
         kVendorKey, L"Start", L"ovClient.exe",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"Version\"=\"1.0\"\r\n\"Start\"=\"ovClient.exe\"",
         {{kVendorKey, L"Version", L"1.0"}}},
        {"a last line cut after its CR, a string without its closing quote",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"Broken\"=\"no closing quote\r\n\"Version\"=\"1.0\"\r",
         kVendorKey, L"Start", L"x",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n\"Broken\"=\"no closing quote\r\n\"Version\"=\"1.0\"\r\n"
         "\"Start\"=\"x\"",
         {{kVendorKey, L"Version", L"1.0"}, {kVendorKey, L"Broken", L"<unset>"}}},
        {"a continued hex value stops before the next key",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
         "\"Blob\"=hex:01,02,\\\r\n[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
         "\"installDir\"=\"D:\\\\ov\\\\\"\r\n\"Version\"=\"1.0\"\r\n",
         kVendorKey, L"Version", L"2.0",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
         "\"Blob\"=hex:01,02,\\\r\n[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
         "\"installDir\"=\"D:\\\\ov\\\\\"\r\n\"Version\"=\"2.0\"\r\n",
         {{kVendorKey, L"installDir", L"D:\\ov\\"}}},
        {"a continued hex value stops before the next value",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Note\"=hex(1):41,00,\\\n\"Version\"=\"1.0\"\n",
         kVendorKey, L"Start", L"x",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Note\"=hex(1):41,00,\\\n\"Version\"=\"1.0\"\n"
         "\"Start\"=\"x\"\n",
         {{kVendorKey, L"Version", L"1.0"}, {kVendorKey, L"Note", L"A"}}},
        {"a hex value continued over several lines",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Note\"=hex(1):41,00,\\\n  42,00,\\\n  00,00\n"
         "\"Version\"=\"1.0\"\n",
         kVendorKey, L"Version", L"line\nbreak",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n\"Note\"=hex(1):41,00,\\\n  42,00,\\\n  00,00\n"
         "\"Version\"=hex(1):6c,00,69,00,6e,00,65,00,0a,00,62,00,72,00,65,00,61,00,6b,00\n",
         {{kVendorKey, L"Note", L"AB"}, {kVendorKey, L"Version", L"line\nbreak"}}},
        {"a new default value is written as @",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n",
         kVendorKey, L"", L"default",
         "[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\n@=\"default\"\n",
         {}},
        {"the UTF-16 export form is read and written back in that form",
         Utf16Le(L"Windows Registry Editor Version 5.00\r\n\r\n"
                 L"[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
                 L"\"installDir\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\\"\r\n"
                 L"\"Name\"=\"Orvane云电脑\"\r\n\r\n"),
         kVendorKey, L"Version", L"1.0.0.0",
         Utf16Le(L"Windows Registry Editor Version 5.00\r\n\r\n"
                 L"[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
                 L"\"installDir\"=\"C:\\\\Program Files\\\\ZeruvoRedur\\\\\"\r\n"
                 L"\"Name\"=\"Orvane云电脑\"\r\n\"Version\"=\"1.0.0.0\"\r\n\r\n"),
         {{kVendorKey, L"installDir", L"C:\\Program Files\\ZeruvoRedur\\"}, {kVendorKey, L"Name", L"Orvane云电脑"}}},
        {"a UTF-8 byte-order mark stays",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n",
         kVendorKey, L"Version", L"云",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane\\RurerAZ]\r\n"
         "\"Version\"=\"云\"\r\n",
         {}},
    };
    // Every case overwrites HKCU.reg completely, so no state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = root_.path() + "/registry/HKCU.reg";
        WriteFileBytes(file, c.before);
        RegistryKey key;
        // The key is opened first and created only when missing. That way the case's file is
        // changed solely by what Create must add.
        if (key.Open(RegistryRoot::CurrentUser, c.key) != platform::kRegistrySuccess) {
            ASSERT_EQ(platform::kRegistrySuccess, key.Create(RegistryRoot::CurrentUser, c.key));
        }
        ASSERT_EQ(platform::kRegistrySuccess, key.SetString(c.valueName, c.value));
        EXPECT_EQ(c.after, HiveText("HKCU.reg"));
        EXPECT_EQ(c.value, Read(RegistryRoot::CurrentUser, c.key, c.valueName));
        for (const Expected& r : c.reads) EXPECT_EQ(r.value, Read(RegistryRoot::CurrentUser, r.key, r.name)) << r.name;
    }
}

TEST_F(RegistryTest, UnreadableStoreRefusesChanges) {
    // A directory with the hive's name cannot be read as a file. Both Create and Open on that root
    // must report access denied rather than not found, so an unreadable store is never taken for
    // an empty one.
    fs::create_directories(root_.path() + "/registry/HKLM.reg");  // a directory, not a hive
    RegistryKey key;
    EXPECT_EQ(platform::kRegistryAccessDenied, key.Create(RegistryRoot::LocalMachine, L"SOFTWARE\\X"));
    EXPECT_EQ(platform::kRegistryAccessDenied, key.Open(RegistryRoot::LocalMachine, L"SOFTWARE\\X"));
    EXPECT_EQ(0, key.Create(RegistryRoot::CurrentUser, L"Software\\X"));  // the other root works
}

// Return codes are ignored here; the test checks the outcome by reading every value afterwards.
// Each SetString is a separate read, change and write of the whole hive.
void WriteValues(const std::wstring& prefix, int count) {
    RegistryKey key;
    key.Create(RegistryRoot::CurrentUser, kVendorKey);
    for (int i = 0; i < count; ++i) key.SetString(prefix + std::to_wstring(i), L"x");
}

// Threads and processes writing at once each read, change and write the whole hive; none
// may lose another's value.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    // One child process and three threads each write 25 distinctly prefixed values under the same
    // key, 100 in all. A lost update would leave one of them "<unset>".
    constexpr int kValues = 25;
    testing_support::ChildProcess child([] {
        WriteValues(L"process", kValues);
        return 0;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([t] { WriteValues(L"thread" + std::to_wstring(t) + L"-", kValues); });
    }
    for (std::thread& thread : threads) thread.join();
    // The child's exit code must be 0. All writers are joined before any value is read back.
    ASSERT_EQ(0, child.Wait());
    for (const std::wstring prefix : {L"process", L"thread0-", L"thread1-", L"thread2-"}) {
        for (int i = 0; i < kValues; ++i) {
            EXPECT_EQ(L"x", Read(RegistryRoot::CurrentUser, kVendorKey, prefix + std::to_wstring(i)))
                << prefix << i;
        }
    }
}

}  // namespace
