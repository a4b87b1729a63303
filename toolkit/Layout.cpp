/*
 * Implements the vertical stacking container. Add takes ownership and links the child to this
 * container and its window. SetPos places the container and then calls LayoutChildren, which makes
 * two passes over the children: one sums fixed heights and counts the flexible children, the other
 * assigns rectangles. The name lookup searches depth-first, and the point lookup checks the later
 * children first.
 */
#include "toolkit/Layout.h"

namespace toolkit {

void CVerticalLayoutUI::Add(std::unique_ptr<CControlUI> child) {
    if (!child) return;
    child->parent_ = this;
    // The child takes the container's window as it is at the moment of the Add.
    child->window_ = window_;
    children_.push_back(std::move(child));
}

CControlUI* CVerticalLayoutUI::GetItemAt(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

void CVerticalLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    CControlUI::SetAttribute(name, value);
    if (name == L"inset") ParseRect(value, &inset_);
}

void CVerticalLayoutUI::SetPos(const UiRect& rect) {
    CControlUI::SetPos(rect);
    LayoutChildren();
}

UiRect CVerticalLayoutUI::FloatRect(const CControlUI& child) const {
    // pos is relative to the layout's top-left. Autosize replaces the size and keeps the origin,
    // and a fixed width or height overrides both. Example: layout at {100,50}, pos {10,10,60,30}
    // and autosize 32x32 give {110,60,142,92}; a fixed width of 40 then makes right 150.
    const UiRect& pos = child.GetFloatPos();
    UiRect r{rect_.left + pos.left, rect_.top + pos.top, rect_.left + pos.right,
             rect_.top + pos.bottom};
    UiSize own = child.AutoSize();
    if (own.cx > 0 && own.cy > 0) {
        r.right = r.left + own.cx;
        r.bottom = r.top + own.cy;
    }
    if (child.GetFixedWidth() > 0) r.right = r.left + child.GetFixedWidth();
    if (child.GetFixedHeight() > 0) r.bottom = r.top + child.GetFixedHeight();
    return r;
}

void CVerticalLayoutUI::LayoutChildren() {
    UiRect area{rect_.left + inset_.left, rect_.top + inset_.top, rect_.right - inset_.right,
                rect_.bottom - inset_.bottom};
    int fixedTotal = 0;
    int autoCount = 0;
    for (const auto& c : children_) {
        // Hidden and floating children take no share of the height.
        if (!c->IsVisible() || c->IsFloat()) continue;
        if (c->GetFixedHeight() > 0) fixedTotal += c->GetFixedHeight();
        else ++autoCount;
    }
    int spare = area.Height() - fixedTotal;
    // Integer division leaves the remainder unused. Example: height 300, fixed total 100 and 3
    // flexible children give 66 each, with 2 pixels left at the bottom. When the fixed heights
    // exceed the area, flexible children get 0.
    int autoHeight = autoCount > 0 && spare > 0 ? spare / autoCount : 0;

    int y = area.top;
    for (const auto& c : children_) {
        // A hidden child is not positioned, so it keeps its last rectangle.
        if (!c->IsVisible()) continue;
        UiRect r;
        if (c->IsFloat()) {
            r = FloatRect(*c);
        } else {
            int h = c->GetFixedHeight() > 0 ? c->GetFixedHeight() : autoHeight;
            int w = c->GetFixedWidth() > 0 ? c->GetFixedWidth() : area.Width();
            r = UiRect{area.left, y, area.left + w, y + h};
            y += h;
        }
        // Through the virtual so that containers inside lay out their own children; a
        // floating child's pos is unchanged by this (it is derived from it).
        c->SetPos(r);
    }
}

CControlUI* CVerticalLayoutUI::FindControlByName(const std::wstring& name) {
    // Pre-order search: with duplicate names, the first in document order wins.
    if (GetName() == name) return this;
    for (const auto& c : children_) {
        if (CControlUI* found = c->FindControlByName(name)) return found;
    }
    return nullptr;
}

CControlUI* CVerticalLayoutUI::FindControlAt(int x, int y) {
    if (!IsVisible() || !rect_.Contains(x, y)) return nullptr;
    // Walks in reverse so later siblings, which lie on top, are found first. A point on the
    // layout's empty area returns the layout itself.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (CControlUI* found = (*it)->FindControlAt(x, y)) return found;
    }
    return this;
}

}  // namespace toolkit
