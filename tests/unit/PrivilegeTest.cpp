/*
 * Runs EnableDebugPrivilegeInToken as root and expects success with LastError 0. It then runs it
 * in a child that drops to an unprivileged user and expects failure with LastError 1300. The
 * child's exit code, 0, 1, 2 or 3, tells the parent which outcome occurred.
 */
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Privilege.h"
#include "support/ChildProcess.h"

namespace {

// Root may end anyone's processes; an ordinary user without CAP_KILL may not.
TEST(Privilege, HeldByRootAndLostWithIt) {
    if (!testing_support::RunsAsRoot()) GTEST_SKIP() << "needs root to compare both sides";
    EXPECT_TRUE(platform::EnableDebugPrivilegeInToken());
    EXPECT_EQ(platform::LastError(), 0u);
    testing_support::ChildProcess child([] {
        if (!testing_support::BecomeUnprivilegedUser()) return 2;
        const bool held = platform::EnableDebugPrivilegeInToken();
        return held ? 1 : (platform::LastError() == 1300 ? 0 : 3);
    });
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
