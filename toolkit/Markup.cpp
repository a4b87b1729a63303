/*
 * Turns an XML window description into a WindowDescription with pugixml: the window's attributes,
 * its Font elements and one control tree rooted at a vertical layout. Elements become controls
 * through the built-in names first, then the custom factory. Each control gets all its attributes
 * and then its children before it is added to its parent. The output is written only when parsing
 * succeeds.
 */
#include "toolkit/Markup.h"

#include <pugixml.hpp>

#include "toolkit/Controls.h"

namespace toolkit {
namespace {

std::wstring Wide(const char* utf8) { return pugi::as_wide(utf8); }

std::unique_ptr<CControlUI> MakeControl(const std::wstring& element, const ControlFactory& custom) {
    // Built-in names come first, so a custom factory cannot replace a built-in element.
    if (auto builtin = CreateBuiltinControl(element)) return builtin;
    return custom ? custom(element) : nullptr;
}

void ApplyAttributes(const pugi::xml_node& node, CControlUI* control) {
    for (const pugi::xml_attribute& a : node.attributes())
        control->SetAttribute(Wide(a.name()), Wide(a.value()));
}

// Builds the children of a container, skipping elements nobody can make.
void BuildChildren(const pugi::xml_node& node, CVerticalLayoutUI* parent, const ControlFactory& custom) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        std::unique_ptr<CControlUI> control = MakeControl(Wide(child.name()), custom);
        // An element nobody can make is dropped together with its whole subtree.
        if (!control) continue;
        ApplyAttributes(child, control.get());
        // Only layouts get children built; the child elements of any other control are ignored.
        if (auto* layout = dynamic_cast<CVerticalLayoutUI*>(control.get()))
            BuildChildren(child, layout, custom);
        // Added only after its own subtree is built, so the grandchildren are already linked to
        // it.
        parent->Add(std::move(control));
    }
}

void ReadWindowAttributes(const pugi::xml_node& window, WindowDescription* d) {
    for (const pugi::xml_attribute& a : window.attributes()) {
        std::wstring name = Wide(a.name()), value = Wide(a.value());
        // The raw value is kept; a value that fails to parse leaves the field's default.
        d->attributes[name] = value;
        if (name == L"size") ParseSize(value, &d->size);
        else if (name == L"caption") ParseRect(value, &d->caption);
        else if (name == L"roundcorner") ParseSize(value, &d->roundCorner);
        else if (name == L"showshadow") d->showShadow = ParseBool(value);
        else if (name == L"shadowimage") d->shadowImage = value;
        else if (name == L"shadowcorner") ParseRect(value, &d->shadowCorner);
    }
}

FontInfo ReadFont(const pugi::xml_node& node) {
    // Numbers that fail to parse keep FontInfo's defaults; bold and default are set only by
    // "true".
    FontInfo f;
    ParseInt(Wide(node.attribute("id").value()), &f.id);
    f.name = Wide(node.attribute("name").value());
    ParseInt(Wide(node.attribute("size").value()), &f.size);
    f.bold = ParseBool(Wide(node.attribute("bold").value()));
    f.isDefault = ParseBool(Wide(node.attribute("default").value()));
    return f;
}

}  // namespace

const FontInfo* WindowDescription::FontById(int id) const {
    // With duplicate ids, the first font wins; nullptr when none matches.
    for (const FontInfo& f : fonts) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

const FontInfo* WindowDescription::DefaultFont() const {
    for (const FontInfo& f : fonts) {
        if (f.isDefault) return &f;
    }
    return nullptr;
}

std::unique_ptr<CControlUI> CreateBuiltinControl(const std::wstring& element) {
    if (element == L"VerticalLayout") return std::make_unique<CVerticalLayoutUI>();
    if (element == L"Control") return std::make_unique<CControlUI>();
    if (element == L"Label") return std::make_unique<CLabelUI>();
    if (element == L"Button") return std::make_unique<CButtonUI>();
    if (element == L"Option") return std::make_unique<COptionUI>();
    if (element == L"Edit") return std::make_unique<CEditUI>();
    if (element == L"GifAnim") return std::make_unique<CGifAnimUI>();
    if (element == L"Progress") return std::make_unique<CProgressUI>();
    return nullptr;
}

bool ParseWindowDescription(std::string_view xml, const ControlFactory& custom,
                            WindowDescription* out, std::wstring* error) {
    pugi::xml_document doc;
    // The declaration is read as a node of its own, so a comment may stand before it.
    pugi::xml_parse_result parsed = doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        if (error) *error = L"XML: " + Wide(parsed.description());
        return false;
    }
    // Only a top-level element named Window counts.
    pugi::xml_node window = doc.child("Window");
    if (!window) {
        if (error) *error = L"no Window element";
        return false;
    }
    WindowDescription d;
    ReadWindowAttributes(window, &d);
    for (const pugi::xml_node& node : window.children()) {
        if (node.type() != pugi::node_element) continue;
        std::wstring element = Wide(node.name());
        // Font elements are read wherever they stand among the children, even after the root.
        if (element == L"Font") {
            d.fonts.push_back(ReadFont(node));
            continue;
        }
        if (d.root) continue;  // one root layout; anything after it is ignored
        std::unique_ptr<CControlUI> control = MakeControl(element, custom);
        auto* layout = dynamic_cast<CVerticalLayoutUI*>(control.get());
        // A top-level element that is not a layout is discarded, and the search for a root goes
        // on.
        if (layout == nullptr) continue;
        ApplyAttributes(node, layout);
        BuildChildren(node, layout, custom);
        // The dynamic_cast above proved the type, so the released pointer is handed to root as a
        // layout.
        d.root.reset(static_cast<CVerticalLayoutUI*>(control.release()));
    }
    if (!d.root) {
        if (error) *error = L"no root layout";
        return false;
    }
    *out = std::move(d);
    return true;
}

}  // namespace toolkit
