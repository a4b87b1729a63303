// The Windows build's own resource script: this program carries the installer's resource
// set and manifest (tests/CMakeLists.txt), built by the same functions as OrvaneInstaller.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/detail/Win32.h"

namespace {

// Reads in 64 KiB chunks until fread returns zero; a file that does not open gives an empty
// string, which the caller treats as failure.
std::string ReadWholeFile(const wchar_t* path) {
    std::string bytes;
    FILE* file = _wfopen(path, L"rb");
    if (file == nullptr) return bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// Goes through the platform layer's lookup; a missing resource or a failed lock gives an empty
// string, and the length comes from the resource's recorded size.
std::string ResourceBytes(const wchar_t* type, int id) {
    const platform::ResourceHandle res = platform::FindModuleResource(type, id);
    const void* data = res ? platform::LockModuleResource(platform::LoadModuleResource(res)) : nullptr;
    if (data == nullptr) return {};
    return std::string(static_cast<const char*>(data), platform::SizeofModuleResource(res));
}

std::string Manifest() {
    // Read with the system's own resource calls instead of the platform layer.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(nullptr, found));
    return data ? std::string(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string();
}

// Ties a resource's type and id to the build's source file whose bytes it must hold.
struct EmbeddedFile {
    const wchar_t* type;
    int id;
    const wchar_t* source;
};

TEST(WindowsResources, EveryFileIsEmbeddedWholeInChinesePrc) {
    const EmbeddedFile files[] = {
        {L"DATA", 104, ORVANE_RES_CA_BUNDLE_W},
        {L"DATA", 105, ORVANE_RES_DAT_INI_W},
        {L"DATA", 152, ORVANE_RES_NETLINK_DAT_W},
        {L"ZIPRES", 102, ORVANE_RES_SKIN_ZIP_W},
    };
    const WORD chinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    ASSERT_EQ(2052, chinesePrc);
    for (const EmbeddedFile& file : files) {
        SCOPED_TRACE(testing::Message() << "resource " << file.id);
        // The source file must match the resource byte for byte, and a lookup by language must
        // find the resource as well.
        const std::string expected = ReadWholeFile(file.source);
        ASSERT_FALSE(expected.empty()) << "the build's file is not readable here";
        EXPECT_EQ(expected, ResourceBytes(file.type, file.id));
        EXPECT_NE(nullptr, FindResourceExW(nullptr, file.type, MAKEINTRESOURCEW(file.id), chinesePrc));
    }
    // Type names compare without regard to case, as the system does.
    EXPECT_EQ(ResourceBytes(L"DATA", 105), ResourceBytes(L"data", 105));
    // An id with no resource gives a null handle.
    EXPECT_EQ(nullptr, platform::FindModuleResource(L"DATA", 999));
    // The icon group is found through the system, and through the platform layer under the type
    // name ICON.
    EXPECT_NE(nullptr, FindResourceExW(nullptr, RT_GROUP_ICON, MAKEINTRESOURCEW(101), chinesePrc));
    EXPECT_NE(nullptr, platform::FindModuleResource(L"ICON", 101));
}

TEST(WindowsResources, RegisteredEntriesStandInAndRemovedOnesAreMissing) {
    static const unsigned char replacement[] = "stand-in";
    static const platform::ResourceEntry standIn{L"data", 105, replacement, sizeof replacement - 1};
    const platform::ResourceEntry* embedded = platform::FindModuleResource(L"DATA", 105);
    ASSERT_NE(nullptr, embedded);
    const std::string embeddedBytes = ResourceBytes(L"DATA", 105);

    // A registered entry takes precedence over the embedded resource with the same type and id,
    // and the type name matches regardless of case.
    platform::RegisterModuleResources(&standIn, 1);
    EXPECT_EQ("stand-in", ResourceBytes(L"DATA", 105));
    // Unregistering removes the entry outright, so the embedded resource is no longer found
    // either.
    platform::UnregisterModuleResource(L"Data", 105);
    EXPECT_EQ(nullptr, platform::FindModuleResource(L"DATA", 105));
    // What a test took out it puts back by registering the handle it found.
    platform::RegisterModuleResources(embedded, 1);
    EXPECT_EQ(embeddedBytes, ResourceBytes(L"DATA", 105));
}

TEST(WindowsProgram, ManifestAsksForAdministratorAndNamesTheSystemsItKnows) {
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty());
    const char* expected[] = {
        "level=\"requireAdministrator\"",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "<dpiAware",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    // Each fragment only has to appear somewhere in the manifest text.
    for (const char* text : expected) EXPECT_NE(std::string::npos, manifest.find(text)) << text;
}

TEST(WindowsProgram, VersionInformationNamesTheProduct) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    DWORD ignored = 0;
    // The size comes first so the buffer for the version block can be allocated before it is read.
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, info.data()));
    wchar_t* name = nullptr;
    UINT length = 0;
    // Looks up the product name in the string table that the path names.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404b0\\ProductName",
                               reinterpret_cast<void**>(&name), &length));
    EXPECT_EQ(std::wstring(L"Orvane云电脑安装程序"), std::wstring(name));
}

TEST(WindowsProgram, TimeAndWideCharactersHaveTheSizesTheCodeExpects) {
    // 64-bit time_t: dates after 2038 stay right.
    EXPECT_EQ(8u, sizeof(time_t));
    // UTF-16: characters beyond the first plane are surrogate pairs.
    EXPECT_EQ(2u, sizeof(wchar_t));
    // One character outside the basic plane takes two wide characters.
    EXPECT_EQ(2u, std::wstring(L"\U0001F600").size());
}

}  // namespace
