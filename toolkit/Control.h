#pragma once
// CControlUI: the base of every control. A control belongs to one window and is touched
// only on that window's thread. Rectangles are in window (client) coordinates.
#include <map>
#include <string>

#include "toolkit/Attributes.h"
#include "toolkit/Notification.h"
#include "toolkit/UiTypes.h"

namespace toolkit {

class WindowImplBase;
class CVerticalLayoutUI;

class CControlUI {
public:
    CControlUI() = default;
    virtual ~CControlUI() = default;
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The element name of the description ("Control", "Label", "Button" ...).
    virtual std::wstring GetClass() const { return L"Control"; }

    const std::wstring& GetName() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }

    virtual std::wstring GetText() const { return text_; }
    virtual void SetText(const std::wstring& text);  // redraws
    const std::wstring& GetToolTip() const { return toolTip_; }

    bool IsVisible() const { return visible_; }
    // Visible itself and inside visible containers: what the user can see.
    bool IsVisibleInTree() const;
    virtual void SetVisible(bool visible);  // lays the window out again, redraws
    bool IsEnabled() const { return enabled_; }
    bool IsEnabledInTree() const;
    virtual void SetEnabled(bool enabled);  // redraws

    bool IsFloat() const { return float_; }
    const UiRect& GetFloatPos() const { return floatPos_; }
    int GetFixedWidth() const { return fixedWidth_; }
    int GetFixedHeight() const { return fixedHeight_; }
    // The current rectangle (set by the layout or by SetPos).
    const UiRect& GetPos() const { return rect_; }
    // A new rectangle in window coordinates. A floating control keeps it across later
    // layouts; a control in the flow gets its place from the next layout.
    virtual void SetPos(const UiRect& rect);
    // The size a floating control takes from its content ({0,0}: none).
    virtual UiSize AutoSize() const { return {}; }

    UiColor GetTextColor() const { return textColor_; }
    void SetTextColor(UiColor color) { textColor_ = color; }
    UiColor GetDisabledTextColor() const { return disabledTextColor_; }
    UiColor GetBkColor() const { return bkColor_; }
    const ImageRef& GetBkImage() const { return bkImage_; }
    int GetBorderSize() const { return borderSize_; }
    UiColor GetBorderColor() const { return borderColor_; }
    UiSize GetBorderRound() const { return borderRound_; }
    int GetFont() const { return font_; }  // -1: the window's default font
    const std::wstring& GetAlign() const { return align_; }

    // Applies one attribute of the description; unknown ones are only kept.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    // The value as written in the description (or set later); empty when absent.
    std::wstring GetAttribute(const std::wstring& name) const;

    CControlUI* GetParent() const { return parent_; }
    WindowImplBase* GetWindow() const { return window_; }
    // This control or one inside it with that name.
    virtual CControlUI* FindControlByName(const std::wstring& name);
    // The topmost visible control at the point (later siblings lie above earlier ones).
    virtual CControlUI* FindControlAt(int x, int y);

    // Buttons and options take clicks; buttons, options and edit fields are not part of
    // the caption band that drags the window.
    virtual bool IsClickable() const { return false; }
    virtual bool TakesMouseInCaption() const { return false; }
    // A completed click of the user on an enabled control.
    virtual void Activate() {}

    // Asks the window to draw the control again.
    void Invalidate();

    // Called once the control is in its window and all its attributes are applied.
    virtual void DoInit() {}

    EventSource notifyHandlers;

protected:
    // Delivers a notification from this control (handlers, then the window).
    void Notify(const std::wstring& type);
    void RequestLayout();

private:
    friend class CVerticalLayoutUI;
    friend class WindowImplBase;

    std::wstring name_;
    std::wstring text_;
    std::wstring toolTip_;
    bool visible_ = true;
    bool enabled_ = true;
    bool float_ = false;
    UiRect floatPos_;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    UiRect rect_;
    UiColor textColor_ = 0;
    UiColor disabledTextColor_ = 0;
    UiColor bkColor_ = 0;
    ImageRef bkImage_;
    int borderSize_ = 0;
    UiColor borderColor_ = 0;
    UiSize borderRound_;
    int font_ = -1;
    std::wstring align_;
    std::map<std::wstring, std::wstring> attributes_;
    CControlUI* parent_ = nullptr;
    WindowImplBase* window_ = nullptr;
};

}  // namespace toolkit
