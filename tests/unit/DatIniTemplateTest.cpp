/*
 * Checks the dat.ini template embedded as module resource DATA/105. The file must be 690 bytes
 * with CRLF line ends throughout and no byte-order mark. Read as code page 936, it must have an
 * exact layout of sections, comment lines and key lines. Template() gives the raw bytes, or an
 * empty string when the resource cannot be locked, so the tests then fail rather than read through
 * a null pointer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Resources.h"
#include "support/TextUtil.h"

namespace {

std::string Template() {
    const auto res = platform::FindModuleResource(L"DATA", 105);
    const auto* data = static_cast<const char*>(platform::LockModuleResource(platform::LoadModuleResource(res)));
    // The size comes from SizeofModuleResource rather than from a terminating zero.
    return data ? std::string(data, platform::SizeofModuleResource(res)) : std::string();
}

TEST(DatIniTemplate, IsCrLfTextOfTheStatedSize) {
    const std::string bytes = Template();
    EXPECT_EQ(bytes.size(), 690u);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\r\n");  // an empty first line
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t i = 0; i < bytes.size(); ++i) {
        const bool lineFeed = bytes[i] == '\n', carriageReturn = bytes[i] == '\r';
        // Every LF must follow a CR and every CR must precede an LF, so no bare line end of either
        // kind passes.
        EXPECT_TRUE(!lineFeed || (i > 0 && bytes[i - 1] == '\r')) << "bare line feed at " << i;
        EXPECT_TRUE(!carriageReturn || (i + 1 < bytes.size() && bytes[i + 1] == '\n')) << "bare CR at " << i;
    }
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos);  // no byte-order mark
}

struct Entry {
    const wchar_t* section;
    const wchar_t* comment;  // the comment line, or its beginning when it ends in "..."
    const wchar_t* key;
};

TEST(DatIniTemplate, EveryKeyHasItsCommentAndExactLine) {
    const std::wstring text = platform::CodePageToWide(Template(), platform::kCodePageChs);
    // CodePageToWide gives empty text for malformed bytes, so empty text means the bytes are not
    // valid code page 936.
    ASSERT_FALSE(text.empty()) << "not code page 936 text";
    std::vector<std::wstring> lines = SplitW(text, L"\r\n");
    ASSERT_FALSE(lines.empty());
    // The text ends in CRLF, so the split leaves one empty element after it. Dropping it leaves
    // exactly the file's lines.
    lines.pop_back();  // after the last line end

    // Key lines are compared whole, including spacing and trailing spaces, so each string must
    // match the template byte for byte.
    const Entry expected[] = {
        {L"[Installer]", L"#安装程序路径前缀  installer.exe 读取", L"InstallerPath= "},
        {L"[Installer]", L"#快捷方式名称   installer.exe 读取", L"InstallerShortcut ="},
        {L"[Installer]", L"#文件说明 XXX安装程序  替换程序 读取", L"InstallerAttribute = "},
        {L"[Installer]", L"#安装类型", L"InstallType = 0"},
        {L"[Update]", L"#更新程序图标...", L"UpdateIco =  "},
        {L"[Update]", L"#文件说明", L"UpdateAttribute = "},
        {L"[Update]", L"#更新请求类型", L"UpdateGetType ="},
        {L"[Update]", L"#Update路径...", L"UpdatePath = "},
        {L"[Client]", L"#客户端图标", L"ClientIco = "},
        {L"[Client]", L"#文件说明", L"ClientAttribute = "},
        {L"[Client]", L"#客户端路径", L"ClinetPath ="},
        {L"[Uninstaller]", L"#卸载图标", L"UninstallerIco ="},
        {L"[Uninstaller]", L"#文件说明", L"UninstallerAttribute ="},
        {L"[Uninstaller]", L"#卸载程序路径", L"UninstallerPath ="},
    };
    // Layout: "", then per section its header, comment/key pairs and one empty line between.
    size_t at = 0;
    EXPECT_EQ(lines[at++], L"");
    std::wstring section;
    for (const Entry& e : expected) {
        // Every section after the first is preceded by one empty line.
        if (e.section != section) {
            if (!section.empty()) {
                ASSERT_LT(at, lines.size());
                EXPECT_EQ(lines[at++], L"");
            }
            section = e.section;
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], section);
        }
        // Both the comment line and the key line must exist before either is read.
        ASSERT_LT(at + 1, lines.size());
        const std::wstring comment = e.comment;
        // For "#更新程序图标...", head is 7 characters long, so the line must start with it and be
        // longer than 10 characters.
        if (comment.size() > 3 && comment.substr(comment.size() - 3) == L"...") {
            const std::wstring head = comment.substr(0, comment.size() - 3);
            EXPECT_EQ(lines[at].substr(0, head.size()), head);
            EXPECT_GT(lines[at].size(), head.size() + 3) << "the build machine's path is missing";
        } else {
            EXPECT_EQ(lines[at], comment);
        }
        EXPECT_EQ(lines[at + 1], e.key);
        at += 2;
    }
    // Nothing may follow the last key line.
    EXPECT_EQ(at, lines.size());
}

}  // namespace
