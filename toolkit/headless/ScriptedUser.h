#pragma once
// A scripted user for tests: finds the shown window of a class, clicks, types, presses
// keys, closes and moves windows, and answers dialogs. Every input runs on the window's
// thread the way a real one would arrive there, and the call returns once it was handled.
// Every wait ends after the timeout with a result that says so, so a test fails instead
// of hanging.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/headless/HeadlessBackend.h"

namespace toolkit {

enum class ClickResult {
    Clicked,    // the press and release reached an enabled control
    NoWindow,   // no shown window of that class
    NoControl,  // no control of that name
    Hidden,     // the control (or a container of it) is not visible
    Covered,    // another control lies over its centre and took the click
    Disabled,   // pressed and released on a disabled control: nothing happened
};

struct ControlState {
    bool exists = false;
    std::wstring className;  // element name ("Button", ...)
    std::wstring text;
    bool visible = false;    // visible in the tree
    bool enabled = false;    // enabled in the tree
    bool selected = false;   // options
    int value = 0;           // progress bars
    UiRect rect;
    UiColor textColor = 0;
};

struct ShellOpenRecord {
    std::wstring target;
    std::wstring parameters;
    int show = 0;  // the show state's number (1 normal, 5 show)
};

class ScriptedUser {
public:
    explicit ScriptedUser(HeadlessBackend& backend,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));

    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds Timeout() const { return timeout_; }

    // ---- Windows
    // The shown window of that class; false after the timeout.
    bool WaitForWindow(const std::wstring& className, HeadlessWindowRecord* out = nullptr);
    // Until no live window of that class is left.
    bool WaitForWindowGone(const std::wstring& className);
    std::optional<HeadlessWindowRecord> Window(const std::wstring& className) const;

    // ---- Input
    ClickResult Click(const std::wstring& className, const std::wstring& controlName);
    // A click on an option; true when its state changed.
    bool Toggle(const std::wstring& className, const std::wstring& optionName);
    // Replaces the text of an edit field as typing would; false when it took no input.
    bool Type(const std::wstring& className, const std::wstring& editName, const std::wstring& text);
    bool PressKey(const std::wstring& className, uint32_t key);
    bool PressEscape(const std::wstring& className) { return PressKey(className, kKeyEscape); }
    bool PressEnter(const std::wstring& className) { return PressKey(className, kKeyEnter); }
    // Close from the system menu, Alt+F4 or the task bar.
    bool SystemClose(const std::wstring& className);
    // The user puts the window at x, y (its size stays).
    bool MoveWindow(const std::wstring& className, int x, int y);
    // Presses at client point (x, y) and drags by (dx, dy); true when the window moved.
    bool Drag(const std::wstring& className, int x, int y, int dx, int dy);

    // ---- Reading
    ControlState Control(const std::wstring& className, const std::wstring& controlName);
    // Runs fn on the thread of the live window of that class; false when there is none.
    bool Inspect(const std::wstring& className, std::function<void(WindowImplBase&)> fn);

    // ---- Dialogs
    void QueueMessageBoxAnswer(platform::DialogResult answer) { backend_.QueueMessageBoxAnswer(answer); }
    bool AnswerMessageBox(platform::DialogResult answer) { return backend_.AnswerOpenMessageBox(answer, timeout_); }
    bool WaitForMessageBoxCount(size_t count) { return backend_.WaitForMessageBoxCount(count, timeout_); }
    std::vector<MessageBoxRecord> MessageBoxes() const { return backend_.MessageBoxes(); }
    void QueueFolderAnswer(std::optional<std::wstring> folder) { backend_.QueueFolderAnswer(std::move(folder)); }
    std::vector<FolderBrowserRecord> FolderBrowsers() const { return backend_.FolderBrowsers(); }

    // Every "open" of the shell so far (platform::ShellOpenHistory).
    static std::vector<ShellOpenRecord> ShellOpens();

private:
    // Runs fn on the thread of the shown window of that class.
    bool OnShownWindow(const std::wstring& className, std::function<void(WindowImplBase&)> fn);

    HeadlessBackend& backend_;
    std::chrono::milliseconds timeout_;
};

}  // namespace toolkit
