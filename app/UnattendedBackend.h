#pragma once
// The headless backend for the installer run as a program without a display. Nobody can
// click, so it says on standard error what it does instead: which window shows, that a
// window waiting for a person waits until the program is stopped (and how to stop it),
// and every message box with the default answer it takes after a while. Each box it
// answers goes to "dialogs.log" as the platform's own unattended boxes do.
#include <chrono>
#include <mutex>
#include <set>

#include "toolkit/headless/HeadlessBackend.h"

class UnattendedBackend : public toolkit::HeadlessBackend {
public:
    static constexpr std::chrono::seconds kBoxTimeout{10};

    UnattendedBackend();

    void ShowNativeWindow(toolkit::WindowHandle window, toolkit::ShowCommand command) override;
    platform::DialogResult ShowMessageBox(const platform::MessageBoxRequest& request, toolkit::WindowHandle owner) override;

private:
    std::mutex lock_;
    std::set<toolkit::WindowHandle> announced_;
};

// What the program says about a window of that class when it shows; empty for none.
std::string DescribeUnattendedWindow(const std::wstring& className, uint32_t processId);
