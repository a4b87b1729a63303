#pragma once
// Window descriptions: a UTF-8 XML text (a comment may come before the declaration) with
// one Window element holding Font elements and one root VerticalLayout with the controls.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Layout.h"
#include "toolkit/UiTypes.h"

namespace toolkit {

struct FontInfo {
    int id = -1;
    std::wstring name;
    int size = 0;
    bool bold = false;
    bool isDefault = false;
};

struct WindowDescription {
    UiSize size;             // client width, height
    UiRect caption;          // drag band: insets left/right, top, bottom edge
    UiSize roundCorner;
    bool showShadow = false;
    std::wstring shadowImage;
    UiRect shadowCorner;
    std::vector<FontInfo> fonts;
    std::map<std::wstring, std::wstring> attributes;  // of Window, as written
    std::unique_ptr<CVerticalLayoutUI> root;

    const FontInfo* FontById(int id) const;
    const FontInfo* DefaultFont() const;  // nullptr when no font is marked default
};

// Makes the control of an element name the toolkit does not know; nullptr skips it.
using ControlFactory = std::function<std::unique_ptr<CControlUI>(const std::wstring& element)>;

// The control of a known element name, or nullptr.
std::unique_ptr<CControlUI> CreateBuiltinControl(const std::wstring& element);

// false (with a short reason in *error) when the text is no well-formed XML, has no
// Window element or no root layout.
bool ParseWindowDescription(std::string_view xml, const ControlFactory& custom,
                            WindowDescription* out, std::wstring* error);

}  // namespace toolkit
