/*
 * Implements the base control's state changes and lookups. Each setter compares first and returns
 * when nothing changed, so redraw and layout requests happen only on a real change. Those requests
 * go through the owning window (InvalidateRect, LayoutControls, SendNotify), and do nothing while
 * the control has no window. The tree queries walk the parent chain up to the root.
 */
#include "toolkit/Control.h"

#include "toolkit/Layout.h"
#include "toolkit/WindowImplBase.h"

namespace toolkit {

void CControlUI::SetText(const std::wstring& text) {
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

// The walk stops at the first hidden ancestor, so a control whose own flag is true still counts as
// invisible inside a hidden container.
bool CControlUI::IsVisibleInTree() const {
    for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

bool CControlUI::IsEnabledInTree() const {
    for (const CControlUI* c = this; c != nullptr; c = c->parent_) {
        if (!c->enabled_) return false;
    }
    return true;
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // Visibility changes how much room the other flow children get, so the whole window is laid
    // out again; SetEnabled only redraws.
    RequestLayout();
    Invalidate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

void CControlUI::SetPos(const UiRect& rect) {
    // A floating control's rectangle is stored relative to its parent's current rectangle, which
    // is the form FloatRect adds back on each layout. Example: parent at left 100, top 50 and rect
    // {110,60,150,80} gives floatPos {10,10,50,30}.
    if (float_) {
        UiRect origin = parent_ != nullptr ? parent_->rect_ : UiRect{};
        floatPos_ = UiRect{rect.left - origin.left, rect.top - origin.top,
                           rect.right - origin.left, rect.bottom - origin.top};
    }
    rect_ = rect;
    Invalidate();
}

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // The raw value is stored first, so GetAttribute returns unknown names and values that failed
    // to parse. Fields are then written directly, with no redraw or relayout, unlike SetText and
    // SetVisible.
    attributes_[name] = value;
    if (name == L"name") name_ = value;
    else if (name == L"text") text_ = value;
    else if (name == L"tooltip") toolTip_ = value;
    else if (name == L"visible") visible_ = ParseBool(value);
    else if (name == L"enabled") enabled_ = ParseBool(value);
    else if (name == L"float") float_ = ParseBool(value);
    else if (name == L"pos") ParseRect(value, &floatPos_);
    else if (name == L"width") ParseInt(value, &fixedWidth_);
    else if (name == L"height") ParseInt(value, &fixedHeight_);
    else if (name == L"textcolor") ParseColor(value, &textColor_);
    else if (name == L"disabledtextcolor") ParseColor(value, &disabledTextColor_);
    else if (name == L"bkcolor") ParseColor(value, &bkColor_);
    else if (name == L"bkimage") bkImage_ = ParseImageRef(value);
    else if (name == L"bordersize") ParseInt(value, &borderSize_);
    else if (name == L"bordercolor") ParseColor(value, &borderColor_);
    else if (name == L"borderround") ParseSize(value, &borderRound_);
    else if (name == L"font") ParseInt(value, &font_);
    else if (name == L"align") align_ = value;
}

std::wstring CControlUI::GetAttribute(const std::wstring& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? std::wstring() : it->second;
}

CControlUI* CControlUI::FindControlByName(const std::wstring& name) {
    // The base has no children to search; CVerticalLayoutUI overrides this.
    return name_ == name ? this : nullptr;
}

CControlUI* CControlUI::FindControlAt(int x, int y) {
    // Only the control's own flag is checked here; hidden containers are excluded by the layout's
    // override, which returns before reaching its children.
    return visible_ && rect_.Contains(x, y) ? this : nullptr;
}

void CControlUI::Invalidate() {
    if (window_ != nullptr) window_->InvalidateRect(rect_);
}

void CControlUI::Notify(const std::wstring& type) {
    if (window_ != nullptr) window_->SendNotify(this, type);
}

void CControlUI::RequestLayout() {
    if (window_ != nullptr) window_->LayoutControls();
}

}  // namespace toolkit
