/*
 * Tests when Create on a named mutex gives Created, AlreadyExists or Failed. A name counts as
 * taken while any handle holds it, whether in this process or in a child process, and an empty
 * name fails. The cross-process test keeps parent and child in step through marker files under the
 * ScopedSystemRoot.
 */
#include <gtest/gtest.h>

#include "platform/NamedMutex.h"
#include "support/ChildProcess.h"
#include "support/TestRoot.h"

namespace {

using platform::NamedMutex;
using testing_support::ScopedSystemRoot;

constexpr wchar_t kName[] = L"7A3E91C4-2D6B-4F08-B5A1-93C0E4D27F65";

TEST(NamedMutex, SecondCreateInTheSameProcessFindsIt) {
    ScopedSystemRoot root;
    NamedMutex first, second, other;
    EXPECT_EQ(first.Create(kName), NamedMutex::Result::Created);
    EXPECT_EQ(second.Create(kName), NamedMutex::Result::AlreadyExists);
    EXPECT_EQ(other.Create(L"Local\\another/name"), NamedMutex::Result::Created);
    first.Close();
    // The earlier AlreadyExists result left second holding nothing, so once first closes, the name
    // is free for second to create.
    EXPECT_EQ(second.Create(kName), NamedMutex::Result::Created);
}

TEST(NamedMutex, OwnedByAnotherProcessUntilItEnds) {
    ScopedSystemRoot root;
    const std::string ready = root.path() + "/ready", release = root.path() + "/release";
    // The child writes the ready file only after its Create succeeds and then blocks on the
    // release file, so the parent's probe always runs while the child holds the name.
    testing_support::ChildProcess child([&] {
        NamedMutex m;
        if (m.Create(kName) != NamedMutex::Result::Created) return 2;
        testing_support::WriteFileBytes(ready, "");
        // Ends without closing: the lock must go with the process.
        return testing_support::WaitForFile(release) ? 0 : 3;
    });
    ASSERT_TRUE(testing_support::WaitForFile(ready));
    NamedMutex mine;
    EXPECT_EQ(mine.Create(kName), NamedMutex::Result::AlreadyExists);
    testing_support::WriteFileBytes(release, "");
    EXPECT_EQ(child.Wait(), 0);
    // Created here, after the child ended without Close, shows that the name was released by the
    // child's exit.
    EXPECT_EQ(mine.Create(kName), NamedMutex::Result::Created);
}

TEST(NamedMutex, EmptyNameFails) {
    ScopedSystemRoot root;
    NamedMutex m;
    EXPECT_EQ(m.Create(L""), NamedMutex::Result::Failed);
}

}  // namespace
