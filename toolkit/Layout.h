#pragma once
// CVerticalLayoutUI: a container that stacks its children from top to bottom. Children in
// the flow take their fixed height (or share what is left when they have none) and their
// fixed width (or the full width); floating children sit at pos relative to the layout.
#include <memory>
#include <vector>

#include "toolkit/Control.h"

namespace toolkit {

class CVerticalLayoutUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"VerticalLayout"; }

    void Add(std::unique_ptr<CControlUI> child);
    size_t GetCount() const { return children_.size(); }
    CControlUI* GetItemAt(size_t index) const;

    void SetPos(const UiRect& rect) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    CControlUI* FindControlByName(const std::wstring& name) override;
    CControlUI* FindControlAt(int x, int y) override;

private:
    void LayoutChildren();
    UiRect FloatRect(const CControlUI& child) const;

    std::vector<std::unique_ptr<CControlUI>> children_;
    UiRect inset_;
};

}  // namespace toolkit
