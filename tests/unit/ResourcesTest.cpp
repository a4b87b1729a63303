/*
 * Checks the table of embedded module resources: lookup by a type name and numeric id, and the
 * size, load and lock steps that hand out a resource's bytes. The helper Bytes chains those calls
 * in that order. The registration test changes the table that later tests also read, so it
 * registers the built entry again before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Resources.h"
#include "support/TestRoot.h"

namespace {

// Empty when lock hands out no bytes; otherwise exactly SizeofModuleResource bytes are copied, so
// zero bytes inside a resource are kept.
std::string Bytes(platform::ResourceHandle res) {
    const void* bytes = platform::LockModuleResource(platform::LoadModuleResource(res));
    return bytes ? std::string(static_cast<const char*>(bytes), platform::SizeofModuleResource(res))
                 : std::string();
}

TEST(Resources, TheBuildEmbedsTheInstallerFiles) {
    const auto datIni = platform::FindModuleResource(L"DATA", 105);
    ASSERT_NE(datIni, nullptr);
    // Fixed at the size of the dat.ini in the source tree, so editing that file means updating
    // this number as well.
    EXPECT_EQ(platform::SizeofModuleResource(datIni), 690u);
    EXPECT_EQ(Bytes(datIni), testing_support::ReadFileBytes(ORVANE_SOURCE_DIR "/resources/dat.ini"));

    const auto caBundle = platform::FindModuleResource(L"DATA", 104);
    ASSERT_NE(caBundle, nullptr);
    // Only the presence of a PEM certificate header is checked, not the whole bundle.
    EXPECT_NE(Bytes(caBundle).find("-----BEGIN CERTIFICATE-----"), std::string::npos);

    EXPECT_NE(platform::FindModuleResource(L"DATA", 152), nullptr);
}

TEST(Resources, TypeIgnoresCaseAndMissingOnesGiveNothing) {
    // The type name is matched without regard to case, while a different id or a shortened type
    // finds nothing.
    EXPECT_EQ(platform::FindModuleResource(L"data", 105), platform::FindModuleResource(L"DATA", 105));
    EXPECT_EQ(platform::FindModuleResource(L"DATA", 999), nullptr);
    EXPECT_EQ(platform::FindModuleResource(L"DAT", 105), nullptr);
    EXPECT_EQ(platform::SizeofModuleResource(nullptr), 0u);
    EXPECT_EQ(platform::LoadModuleResource(nullptr), nullptr);
}

TEST(Resources, LaterRegistrationReplacesAndUnregisterRemoves) {
    // Static because the registered entry keeps pointing at these bytes after registration, as the
    // lock check below shows.
    static const unsigned char kBytes[] = {'n', 'e', 'w'};
    static const platform::ResourceEntry kEntries[] = {{L"DATA", 105, kBytes, sizeof kBytes}};
    const platform::ResourceHandle built = platform::FindModuleResource(L"DATA", 105);
    ASSERT_NE(built, nullptr);
    ASSERT_TRUE(platform::RegisterModuleResources(kEntries, 1));
    const auto res = platform::FindModuleResource(L"DATA", 105);
    EXPECT_EQ(Bytes(res), "new");
    // Load and lock hand out the bytes in place, no copy.
    EXPECT_EQ(platform::LockModuleResource(platform::LoadModuleResource(res)), kBytes);

    // Removing with yet another case of the type still works, and only the named id goes; id 104
    // stays.
    platform::UnregisterModuleResource(L"Data", 105);
    EXPECT_EQ(platform::FindModuleResource(L"DATA", 105), nullptr);
    EXPECT_NE(platform::FindModuleResource(L"DATA", 104), nullptr);
    // The built handle is passed back as a one-entry table so later tests find the embedded bytes
    // again, and lookup then gives that very handle.
    platform::RegisterModuleResources(built, 1);  // as built, for whatever runs next
    EXPECT_EQ(platform::FindModuleResource(L"DATA", 105), built);
}

}  // namespace
