/*
 * Drives headless windows as a user would. Each input helper waits through the backend for a
 * shown, live window of the class, then runs a lambda on that window's thread with
 * InvokeOnWindowThread. The lambda feeds the window messages or reads its controls, and its
 * results come back through shared_ptr captures that keep their storage alive as long as the
 * lambda. Reading goes through Inspect, which needs only a live window. Every wait is bounded by
 * timeout_.
 */
#include "toolkit/headless/ScriptedUser.h"

#include <memory>

#include "platform/Shell.h"
#include "toolkit/WindowImplBase.h"

namespace toolkit {
namespace {

// A null control gives the default state with exists false; selected and value are filled only for
// options and progress bars.
ControlState ReadState(CControlUI* c) {
    ControlState s;
    if (c == nullptr) return s;
    s.exists = true;
    s.className = c->GetClass();
    s.text = c->GetText();
    s.visible = c->IsVisibleInTree();
    s.enabled = c->IsEnabledInTree();
    if (auto* o = dynamic_cast<COptionUI*>(c)) s.selected = o->IsSelected();
    if (auto* p = dynamic_cast<CProgressUI*>(c)) s.value = p->GetValue();
    s.rect = c->GetPos();
    s.textColor = c->GetTextColor();
    return s;
}

}  // namespace

ScriptedUser::ScriptedUser(HeadlessBackend& backend, std::chrono::milliseconds timeout)
    : backend_(backend), timeout_(timeout) {}

bool ScriptedUser::WaitForWindow(const std::wstring& className, HeadlessWindowRecord* out) {
    return backend_.WaitForWindow(
        [&](const HeadlessWindowRecord& r) { return r.className == className && r.visible && !r.destroyed; },
        timeout_, out);
}

// Polls until no live window of the class is found; if none is left at the first check this
// returns true at once, even with a zero timeout.
bool ScriptedUser::WaitForWindowGone(const std::wstring& className) {
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (Window(className)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // A predicate that never holds turns this into a bounded wait of up to 20 ms between
        // checks.
        backend_.WaitForWindow([](const HeadlessWindowRecord&) { return false; },
                               std::chrono::milliseconds(20), nullptr);
    }
    return true;
}

std::optional<HeadlessWindowRecord> ScriptedUser::Window(const std::wstring& className) const {
    return backend_.FindWindow(className);
}

bool ScriptedUser::OnShownWindow(const std::wstring& className, std::function<void(WindowImplBase&)> fn) {
    HeadlessWindowRecord r;
    if (!WaitForWindow(className, &r)) return false;
    return InvokeOnWindowThread(r.handle, std::move(fn), timeout_);
}

// Unlike OnShownWindow this does not wait, and a live window that is not shown is accepted.
bool ScriptedUser::Inspect(const std::wstring& className, std::function<void(WindowImplBase&)> fn) {
    std::optional<HeadlessWindowRecord> r = Window(className);
    if (!r) return false;
    return InvokeOnWindowThread(r->handle, std::move(fn), timeout_);
}

ClickResult ScriptedUser::Click(const std::wstring& className, const std::wstring& controlName) {
    auto result = std::make_shared<ClickResult>(ClickResult::NoWindow);
    bool ran = OnShownWindow(className, [result, controlName](WindowImplBase& w) {
        CControlUI* c = w.ControlByName(controlName);
        if (c == nullptr) {
            *result = ClickResult::NoControl;
            return;
        }
        if (!c->IsVisibleInTree()) {
            *result = ClickResult::Hidden;
            return;
        }
        UiRect r = c->GetPos();
        // Clicks at the control's centre: a rect of left 10, top 20, right 110, bottom 50 gives
        // (60, 35).
        int x = r.left + r.Width() / 2, y = r.top + r.Height() / 2;
        // Hit-testing the root at that point shows whether another control lies on top. The press
        // and release are sent either way, and Covered outranks Disabled in the result.
        bool covered = w.GetRoot()->FindControlAt(x, y) != c;
        // Read before the press, so a click whose handler disables the control still reports
        // Clicked.
        bool enabled = c->IsEnabledInTree();
        w.HandleMessage(kMsgLButtonDown, 0, MakePointParam(x, y));
        w.HandleMessage(kMsgLButtonUp, 0, MakePointParam(x, y));
        *result = covered ? ClickResult::Covered : enabled ? ClickResult::Clicked : ClickResult::Disabled;
    });
    return ran ? *result : ClickResult::NoWindow;
}

bool ScriptedUser::Toggle(const std::wstring& className, const std::wstring& optionName) {
    ControlState before = Control(className, optionName);
    // Only controls whose element name is Option qualify. The click must report Clicked, and
    // selected is then read afresh, so this takes three trips to the window's thread.
    if (!before.exists || before.className != L"Option") return false;
    if (Click(className, optionName) != ClickResult::Clicked) return false;
    return Control(className, optionName).selected != before.selected;
}

bool ScriptedUser::Type(const std::wstring& className, const std::wstring& editName, const std::wstring& text) {
    auto typed = std::make_shared<bool>(false);
    bool ran = OnShownWindow(className, [typed, editName, text](WindowImplBase& w) {
        // typed stays false when no control has that name or the control is not an edit field.
        if (auto* edit = w.FindControl<CEditUI>(editName)) *typed = edit->TypeText(text);
    });
    return ran && *typed;
}

bool ScriptedUser::PressKey(const std::wstring& className, uint32_t key) {
    // Only a key-down message is sent; true means the lambda ran, not that the window reacted.
    return OnShownWindow(className, [key](WindowImplBase& w) { w.HandleMessage(kMsgKeyDown, key, 0); });
}

bool ScriptedUser::SystemClose(const std::wstring& className) {
    return OnShownWindow(className,
                         [](WindowImplBase& w) { w.HandleMessage(kMsgSysCommand, kSysCommandClose, 0); });
}

bool ScriptedUser::MoveWindow(const std::wstring& className, int x, int y) {
    return OnShownWindow(className, [x, y](WindowImplBase& w) { w.MoveTo(x, y); });
}

bool ScriptedUser::Drag(const std::wstring& className, int x, int y, int dx, int dy) {
    auto moved = std::make_shared<bool>(false);
    bool ran = OnShownWindow(className, [=](WindowImplBase& w) {
        // Only a press that hit-tests as caption moves the window. A window at (100, 200) dragged
        // by (30, -10) ends at (130, 190) with its size kept.
        if (w.HandleMessage(kMsgNcHitTest, 0, MakePointParam(x, y)) != kHitCaption) return;
        UiRect r = w.GetWindowRect();
        w.MoveTo(r.left + dx, r.top + dy);
        *moved = true;
    });
    return ran && *moved;
}

ControlState ScriptedUser::Control(const std::wstring& className, const std::wstring& controlName) {
    auto state = std::make_shared<ControlState>();
    // Inspect's result is ignored: with no live window the default state, with exists false, is
    // returned.
    Inspect(className, [state, controlName](WindowImplBase& w) { *state = ReadState(w.ControlByName(controlName)); });
    return *state;
}

std::vector<ShellOpenRecord> ScriptedUser::ShellOpens() {
    std::vector<ShellOpenRecord> records;
    for (const platform::ShellOpenEntry& e : platform::ShellOpenHistory())
        records.push_back(ShellOpenRecord{e.target, e.parameters, e.show});
    return records;
}

}  // namespace toolkit
