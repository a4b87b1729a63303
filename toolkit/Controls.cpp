/*
 * Attribute handling and state logic for the built-in controls. Each SetAttribute override first
 * hands the pair to its base, so shared fields such as text and bkimage are applied and the raw
 * value is recorded; it then reads its own names. A button derives its drawn image from hot and
 * pushed flags set from outside, and Activate is the click entry point that sends notifications. A
 * progress bar reconciles min, max and value after every attribute.
 */
#include "toolkit/Controls.h"

#include <algorithm>

#include "toolkit/ImageInfo.h"
#include "toolkit/WindowImplBase.h"

namespace toolkit {

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CControlUI::SetAttribute(name, value);
    if (name == L"endellipsis") endEllipsis_ = ParseBool(value);
}

void CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Chained through CLabelUI, so "endellipsis" also works on buttons.
    CLabelUI::SetAttribute(name, value);
    if (name == L"normalimage") normal_ = ParseImageRef(value);
    else if (name == L"hotimage") hot_ = ParseImageRef(value);
    else if (name == L"pushedimage") pushed_ = ParseImageRef(value);
    else if (name == L"disabledimage") disabled_ = ParseImageRef(value);
}

void CButtonUI::Activate() {
    // A disabled container blocks the click as well as the button's own flag.
    if (!IsEnabledInTree()) return;
    Notify(L"click");
}

CButtonUI::State CButtonUI::GetState() const {
    // Priority is Disabled, then Pushed, then Hot: a pressed button inside a container that
    // becomes disabled reports Disabled.
    if (!IsEnabledInTree()) return State::Disabled;
    if (isPushed_) return State::Pushed;
    if (isHot_) return State::Hot;
    return State::Normal;
}

void CButtonUI::SetHot(bool hot) {
    if (isHot_ == hot) return;
    isHot_ = hot;
    Invalidate();
}

void CButtonUI::SetPushed(bool pushed) {
    if (isPushed_ == pushed) return;
    isPushed_ = pushed;
    Invalidate();
}

const ImageRef& CButtonUI::GetStateImage() const {
    const ImageRef* chosen = &normal_;
    switch (GetState()) {
        case State::Disabled: chosen = &disabled_; break;
        case State::Pushed: chosen = &pushed_; break;
        case State::Hot: chosen = &hot_; break;
        case State::Normal: break;
    }
    // Falls back to the normal image when the state's image is empty; when the normal one is empty
    // too, the result is empty.
    return chosen->IsEmpty() ? normal_ : *chosen;
}

void COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CButtonUI::SetAttribute(name, value);
    if (name == L"selectedimage") selectedImage_ = ParseImageRef(value);
    else if (name == L"selected") selected_ = ParseBool(value);
}

void COptionUI::Activate() {
    if (!IsEnabledInTree()) return;
    // The user's act first; the change of state it causes follows.
    Notify(L"click");
    // Runs after "click", so click handlers still see the old IsSelected(); "selectchanged"
    // follows with the new state.
    Selected(!selected_);
}

const ImageRef& COptionUI::GetStateImage() const {
    // The selected image wins over every button state, disabled and pushed included; without one,
    // the plain button states apply.
    if (selected_ && !selectedImage_.IsEmpty()) return selectedImage_;
    return CButtonUI::GetStateImage();
}

void COptionUI::Selected(bool selected, bool notify) {
    // Setting the same state again sends nothing. Callers that only mirror a state pass notify =
    // false.
    if (selected_ == selected) return;
    selected_ = selected;
    Invalidate();
    if (notify) Notify(L"selectchanged");
}

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CLabelUI::SetAttribute(name, value);
    if (name == L"nativebkcolor") ParseColor(value, &nativeBkColor_);
    else if (name == L"readonly") readOnly_ = ParseBool(value);
}

bool CEditUI::TypeText(const std::wstring& text) {
    // A hidden, disabled or read-only field refuses the input. When the text is the same, SetText
    // skips the redraw but "textchanged" is still sent.
    if (!IsEnabledInTree() || !IsVisibleInTree() || readOnly_) return false;
    SetText(text);
    Notify(L"textchanged");
    return true;
}

void CGifAnimUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CControlUI::SetAttribute(name, value);
    if (name == L"autosize") autoSize_ = ParseBool(value);
    else if (name == L"autoplay") autoPlay_ = ParseBool(value);
}

void CGifAnimUI::DoInit() {
    WindowImplBase* window = GetWindow();
    // Needs the window to read the skin image. If the read fails, frames_ stays 0 and PlayGif
    // leaves playing_ false, even with autoplay, which defaults to true.
    if (window == nullptr || GetBkImage().IsEmpty()) return;
    ImageInfo info;
    if (!window->ReadSkinImageInfo(GetBkImage().file, &info)) return;
    imageSize_ = UiSize{info.width, info.height};
    frames_ = info.frames;
    if (autoPlay_) PlayGif();
}

// {0,0} when autosize is off or the image was not read, so FloatRect keeps the size from pos.
UiSize CGifAnimUI::AutoSize() const { return autoSize_ ? imageSize_ : UiSize{}; }

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CLabelUI::SetAttribute(name, value);
    if (name == L"min") ParseInt(value, &min_);
    else if (name == L"max") ParseInt(value, &max_);
    else if (name == L"value") ParseInt(value, &value_);
    else if (name == L"foreimage") foreImage_ = ParseImageRef(value);
    // The order of the attributes matters: with the default max 100, value="150" followed by
    // max="200" clamps value to 100, and it stays 100 after max rises.
    if (max_ < min_) max_ = min_;
    value_ = std::clamp(value_, min_, max_);
}

void CProgressUI::SetValue(int value) {
    value = std::clamp(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    Invalidate();
}

UiRect CProgressUI::GetFillRect() const {
    UiRect r = GetPos();
    int span = max_ - min_;
    // The 64-bit product avoids overflow, and a zero span gives an empty fill. Example: width 200,
    // min 0, max 100, value 25 gives 200*25/100 = 50.
    int width = span > 0 ? static_cast<int>(static_cast<int64_t>(r.Width()) * (value_ - min_) / span) : 0;
    r.right = r.left + width;
    return r;
}

}  // namespace toolkit
