/*
 * Extends the headless backend so that it says on standard error what a person would otherwise
 * see: one line the first time each window shows, chosen by its class name, and one line for each
 * message box naming the answer it will take. Boxes still go through the headless backend, with
 * the ten-second timeout set in the constructor, and each answer is recorded in the unattended-box
 * log.
 */
#include "app/UnattendedBackend.h"

#include "platform/Console.h"
#include "platform/Processes.h"
#include "support/TextUtil.h"

namespace {

void Say(const std::string& line) {
    platform::WriteConsoleText(platform::StandardStream::Error, "OrvaneInstaller: " + line + "\n");
}

const wchar_t* AnswerName(platform::DialogResult answer) {
    return answer == platform::DialogResult::Ok ? L"OK" : L"Cancel";
}

std::string WaitsForAPerson(const char* window, uint32_t processId) {
    return std::string(window) +
           " waits for a person, and without a display nobody can answer it: it waits until the "
           "installer is stopped. Stop it with Ctrl-C or `kill " +
           std::to_string(processId) + "`; orvane-setup installs without windows.";
}

}  // namespace

std::string DescribeUnattendedWindow(const std::wstring& className, uint32_t processId) {
    if (className == L"CheckWndUI") return "checking the environment (asking the install service)";
    if (className == L"InstallWndUI") return WaitsForAPerson("the install options window", processId);
    if (className == L"StartUpdateWndUI") {
        return WaitsForAPerson("the prompt window (upgrade, repair, start or uninstall)", processId);
    }
    if (className == L"ProcessWndUI") return "installing: download, check and unpacking (see the day log)";
    if (className == L"CompleteWndUI") return WaitsForAPerson("the completion window", processId);
    // An unknown class gives an empty text, which ShowNativeWindow treats as nothing to say.
    return "";
}

UnattendedBackend::UnattendedBackend() { SetDialogTimeout(kBoxTimeout); }

void UnattendedBackend::ShowNativeWindow(toolkit::WindowHandle window, toolkit::ShowCommand command) {
    HeadlessBackend::ShowNativeWindow(window, command);
    // Hiding or minimising is not a showing, so the window is neither announced nor marked as
    // announced.
    if (command == toolkit::ShowCommand::Hide || command == toolkit::ShowCommand::Minimize) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // insert returns false in second for a handle already in the set, so each window is
        // announced once, however often it shows; the lock guards only the set, not the scan
        // below.
        if (!announced_.insert(window).second) return;
    }
    for (const toolkit::HeadlessWindowRecord& record : Windows()) {
        if (record.handle != window) continue;
        const std::string what = DescribeUnattendedWindow(record.className, platform::CurrentProcessId());
        if (!what.empty()) Say(what);
    }
}

platform::DialogResult UnattendedBackend::ShowMessageBox(const platform::MessageBoxRequest& request, toolkit::WindowHandle owner) {
    // The answer named beforehand is Cancel for an OK/Cancel box and OK for any other; the
    // recorded answer is the one the headless backend actually returned.
    const platform::DialogResult fallback = request.buttons == platform::DialogButtons::OkCancel
                                                ? platform::DialogResult::Cancel
                                                : platform::DialogResult::Ok;
    Say(FormatA("message box \"%s: %s\"; nobody can answer it, it takes %s in %d s",
                WideToUtf8(request.caption).c_str(), WideToUtf8(request.text).c_str(),
                WideToUtf8(AnswerName(fallback)).c_str(), static_cast<int>(kBoxTimeout.count())));
    const platform::DialogResult answer = HeadlessBackend::ShowMessageBox(request, owner);
    platform::RecordUnattendedMessageBox(request, AnswerName(answer));
    return answer;
}
