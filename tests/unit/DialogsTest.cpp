/*
 * Checks the platform dialog and exit hooks. With no handler, a message box is written to
 * dialogs.log under the system root and answered Ok, and a folder browser returns false and leaves
 * its output untouched. An installed handler receives the whole request and gives the answer until
 * it is reset with nullptr. ExitProcess calls an installed exit handler and returns; without one
 * it ends the process with the code.
 */
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/ProcessExit.h"
#include "support/TestRoot.h"

namespace {

using namespace platform;
using testing_support::ScopedSystemRoot;

TEST(Dialogs, WithoutAHandlerTheBoxIsLoggedAndAnsweredOk) {
    ScopedSystemRoot root;
    EXPECT_EQ(ShowMessageBox(L"网络请求错误\n切换", L"错误提示", DialogButtons::OkCancel,
                             DialogIcon::Error),
              DialogResult::Ok);
    // Each box takes one log line: caption, a tab, the text with its newline written as
    // backslash-n, then a newline.
    EXPECT_EQ(testing_support::ReadFileBytes(root.path() + "/dialogs.log"),
              "错误提示\t网络请求错误\\n切换\n");
    std::wstring chosen = L"unchanged";
    EXPECT_FALSE(BrowseForFolder(L"title", &chosen));
    EXPECT_EQ(chosen, L"unchanged");
}

TEST(Dialogs, HandlersAnswerUntilRemoved) {
    ScopedSystemRoot root;
    MessageBoxRequest seen;
    SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        seen = r;
        return DialogResult::Cancel;
    });
    SetFolderBrowserHandler([](const std::wstring&, std::wstring* chosen) {
        *chosen = L"D:\\Apps";
        return true;
    });
    EXPECT_EQ(ShowMessageBox(L"text", L"caption", DialogButtons::OkCancel, DialogIcon::Warning),
              DialogResult::Cancel);
    EXPECT_EQ(seen.text, L"text");
    EXPECT_EQ(seen.buttons, DialogButtons::OkCancel);
    EXPECT_EQ(seen.icon, DialogIcon::Warning);
    std::wstring chosen;
    EXPECT_TRUE(BrowseForFolder(L"title", &chosen));
    EXPECT_EQ(chosen, L"D:\\Apps");

    SetMessageBoxHandler(nullptr);
    SetFolderBrowserHandler(nullptr);
    // With both handlers removed, the defaults answer again: Ok and false.
    EXPECT_EQ(ShowMessageBox(L"t", L"c", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Ok);
    EXPECT_FALSE(BrowseForFolder(L"title", &chosen));
}

TEST(ProcessExit, HandlerSeesTheCodeAndExitReturns) {
    int code = -100;
    SetExitHandler([&](int c) { code = c; });
    // ExitProcess returns here only because a handler is installed.
    ExitProcess(8);
    EXPECT_EQ(code, 8);
    SetExitHandler(nullptr);
}

TEST(ProcessExitDeathTest, WithoutAHandlerTheProcessEndsWithTheCode) {
    // EXPECT_EXIT runs the call in a child process, so the real exit does not end the test run.
    EXPECT_EXIT(ExitProcess(3), testing::ExitedWithCode(3), "");
}

}  // namespace
