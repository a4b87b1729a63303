/*
 * Paints a window's control tree with GDI+. PaintWindow sets quality modes and hands the root to
 * PaintControl. For each visible control, PaintControl fills the background, then draws the
 * images, the progress fill, the border and the text in that order, and recurses into vertical
 * layout children. Images come from the ImageCache and are scaled by DrawSkinImage in nine slices.
 * PaintState supplies each GIF control's current frame and the control being edited.
 */
#include "toolkit/win32/detail/Painter.h"

#include <memory>

#include "toolkit/Controls.h"
#include "toolkit/Layout.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/win32/detail/FontChoice.h"

namespace toolkit::win32 {
namespace {

constexpr UiColor kDefaultText = 0xFF000000;
constexpr UiColor kDefaultDisabledText = 0xFFA7A6AA;

Gdiplus::Color ToColor(UiColor c) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(c)); }
Gdiplus::Rect ToRect(const UiRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

// A rounded rectangle as a path (round: width and height of the corner ellipse).
void RoundedPath(Gdiplus::GraphicsPath& path, const UiRect& r, UiSize round) {
    // The corner ellipse is clamped to the rect, and the -1 keeps the arcs inside the exclusive
    // right and bottom edges. Rect (0, 0, 100, 40) with round 8x8 puts the arcs at x 0 and 91, y 0
    // and 31.
    const int w = std::min(round.cx, r.Width()), h = std::min(round.cy, r.Height());
    path.AddArc(r.left, r.top, w, h, 180, 90);
    path.AddArc(r.right - w - 1, r.top, w, h, 270, 90);
    path.AddArc(r.right - w - 1, r.bottom - h - 1, w, h, 0, 90);
    path.AddArc(r.left, r.bottom - h - 1, w, h, 90, 90);
    path.CloseFigure();
}

void FillBackground(Gdiplus::Graphics& g, const CControlUI& c) {
    // A colour of 0 means no background. Rounding needs both round dimensions positive.
    if (c.GetBkColor() == 0) return;
    Gdiplus::SolidBrush brush(ToColor(c.GetBkColor()));
    UiSize round = c.GetBorderRound();
    if (round.cx > 0 && round.cy > 0) {
        Gdiplus::GraphicsPath path;
        RoundedPath(path, c.GetPos(), round);
        g.FillPath(&brush, &path);
    } else {
        g.FillRectangle(&brush, ToRect(c.GetPos()));
    }
}

void DrawBorder(Gdiplus::Graphics& g, const CControlUI& c) {
    if (c.GetBorderSize() <= 0 || c.GetBorderColor() == 0) return;
    Gdiplus::Pen pen(ToColor(c.GetBorderColor()), static_cast<Gdiplus::REAL>(c.GetBorderSize()));
    // Inset alignment keeps a wide pen inside the control. The rectangle is one pixel smaller
    // because DrawRectangle covers width plus one pixels.
    pen.SetAlignment(Gdiplus::PenAlignmentInset);
    UiRect r = c.GetPos();
    UiSize round = c.GetBorderRound();
    if (round.cx > 0 && round.cy > 0) {
        Gdiplus::GraphicsPath path;
        RoundedPath(path, r, round);
        g.DrawPath(&pen, &path);
    } else {
        g.DrawRectangle(&pen, r.left, r.top, r.Width() - 1, r.Height() - 1);
    }
}

// An image reference inside a control: at its dest (relative to the control), else over
// the whole control.
void DrawImageRef(Gdiplus::Graphics& g, ImageCache& images, const ImageRef& ref, const UiRect& control, int frame = 0) {
    SkinImage* image = ref.IsEmpty() ? nullptr : images.Get(ref.file);
    if (image == nullptr) return;
    UiRect dest = control;
    // dest is relative to the control: control (50, 50, 150, 90) with dest (4, 4, 20, 20) draws at
    // (54, 54, 70, 70).
    if (ref.hasDest) {
        dest = UiRect{control.left + ref.dest.left, control.top + ref.dest.top, control.left + ref.dest.right,
                      control.top + ref.dest.bottom};
    }
    if (image->FrameCount() > 1) {
        GUID dimension = Gdiplus::FrameDimensionTime;
        // Frames wrap: frame 7 of a 3-frame image shows frame 1.
        image->bitmap->SelectActiveFrame(&dimension, static_cast<UINT>(frame % image->FrameCount()));
    }
    Gdiplus::Rect source(0, 0, image->Width(), image->Height());
    if (ref.hasSource) source = ToRect(ref.source);
    RECT corner{ref.corner.left, ref.corner.top, ref.corner.right, ref.corner.bottom};
    DrawSkinImage(g, *image->bitmap, ToRect(dest), source, corner);
}

const FontInfo* FontOf(const WindowImplBase& w, const CControlUI& c) {
    const WindowDescription& d = w.GetDescription();
    // Falls back from the control's font id to the description's default font, then to its first
    // font. The result is null only when the description has no fonts.
    const FontInfo* f = c.GetFont() >= 0 ? d.FontById(c.GetFont()) : nullptr;
    if (f == nullptr) f = d.DefaultFont();
    if (f == nullptr && !d.fonts.empty()) f = &d.fonts.front();
    return f;
}

void DrawControlText(Gdiplus::Graphics& g, const WindowImplBase& w, const CControlUI& c) {
    const std::wstring text = c.GetText();
    if (text.empty()) return;
    const FontInfo* info = FontOf(w, c);
    const std::wstring face = ChooseFontFace(info != nullptr ? info->name : L"");
    Gdiplus::FontFamily family(face.c_str());
    // Without font info, ChooseFontFace gets an empty name and the size is 12 pixels.
    const int size = info != nullptr && info->size > 0 ? info->size : 12;
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(size),
                       info != nullptr && info->bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    UiColor color = c.IsEnabledInTree() ? c.GetTextColor() : c.GetDisabledTextColor();
    // A colour of 0 picks the built-in default for the enabled or disabled state.
    if (color == 0) color = c.IsEnabledInTree() ? kDefaultText : kDefaultDisabledText;
    Gdiplus::SolidBrush brush(ToColor(color));

    Gdiplus::StringFormat format;
    const std::wstring& align = c.GetAlign();
    // Text is centred when align is center, or when align is empty and the control is a button but
    // not an option. right maps to far, and anything else to near.
    const bool centred = align == L"center" || (align.empty() && dynamic_cast<const CButtonUI*>(&c) != nullptr &&
                                                dynamic_cast<const COptionUI*>(&c) == nullptr);
    format.SetAlignment(centred ? Gdiplus::StringAlignmentCenter
                                : align == L"right" ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const auto* label = dynamic_cast<const CLabelUI*>(&c);
    format.SetTrimming(label != nullptr && label->IsEndEllipsis() ? Gdiplus::StringTrimmingEllipsisCharacter
                                                                  : Gdiplus::StringTrimmingNone);
    UiRect r = c.GetPos();
    // A bordered control keeps its text the border size plus 3 pixels from each side: border 1 on
    // a 100-wide control leaves a 92-wide box.
    const int inset = c.GetBorderSize() > 0 ? c.GetBorderSize() + 3 : 0;
    Gdiplus::RectF box(static_cast<Gdiplus::REAL>(r.left + inset), static_cast<Gdiplus::REAL>(r.top),
                       static_cast<Gdiplus::REAL>(r.Width() - 2 * inset), static_cast<Gdiplus::REAL>(r.Height()));
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &brush);
}

void PaintControl(Gdiplus::Graphics& g, const WindowImplBase& w, const CControlUI& c, ImageCache& images,
                  const PaintState& state) {
    // Only the control's own visibility is checked, but a hidden container returns here before
    // recursing, so nothing below it is painted.
    if (!c.IsVisible() || c.GetPos().IsEmpty()) return;
    FillBackground(g, c);
    if (const auto* gif = dynamic_cast<const CGifAnimUI*>(&c)) {
        auto it = state.gifFrames.find(gif);
        DrawImageRef(g, images, gif->GetBkImage(), gif->GetPos(), it != state.gifFrames.end() ? it->second : 0);
    } else {
        DrawImageRef(g, images, c.GetBkImage(), c.GetPos());
    }
    if (const auto* button = dynamic_cast<const CButtonUI*>(&c)) {
        DrawImageRef(g, images, button->GetStateImage(), c.GetPos());
    }
    if (const auto* bar = dynamic_cast<const CProgressUI*>(&c)) {
        SkinImage* fore = images.Get(bar->GetForeImage().file);
        UiRect fill = bar->GetFillRect();
        if (fore != nullptr && !fill.IsEmpty()) {
            // The fill shows the same part of the image as it covers of the bar.
            const int total = std::max(1, c.GetPos().Width());
            // The source width is scaled by the fill's share of the bar. A 200-pixel image on a
            // 100-wide bar filled 40 pixels uses source width 80. Both the divisor and the result
            // are kept at 1 or more.
            Gdiplus::Rect source(0, 0, std::max(1, fore->Width() * fill.Width() / total), fore->Height());
            DrawSkinImage(g, *fore->bitmap, ToRect(fill), source, RECT{});
        }
    }
    DrawBorder(g, c);
    if (&c != state.editing && dynamic_cast<const CProgressUI*>(&c) == nullptr) DrawControlText(g, w, c);
    // Only vertical layouts have their children painted, in item order, so later items paint over
    // earlier ones.
    if (const auto* layout = dynamic_cast<const CVerticalLayoutUI*>(&c)) {
        for (size_t i = 0; i < layout->GetCount(); ++i) PaintControl(g, w, *layout->GetItemAt(i), images, state);
    }
}

}  // namespace

// Scales an image in nine parts: corners keep their source size, edges stretch along one axis and
// the middle along both. An empty dest or source draws nothing.
void DrawSkinImage(Gdiplus::Graphics& g, Gdiplus::Bitmap& bitmap, const Gdiplus::Rect& dest,
                   const Gdiplus::Rect& source, const RECT& corner) {
    if (dest.Width <= 0 || dest.Height <= 0 || source.Width <= 0 || source.Height <= 0) return;
    Gdiplus::ImageAttributes tile;
    tile.SetWrapMode(Gdiplus::WrapModeTileFlipXY);  // no faded edges when stretched
    auto part = [&](int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
        g.DrawImage(&bitmap, Gdiplus::Rect(dx, dy, dw, dh), sx, sy, sw, sh, Gdiplus::UnitPixel, &tile);
    };
    const int l = corner.left, t = corner.top, r = corner.right, b = corner.bottom;
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        part(dest.X, dest.Y, dest.Width, dest.Height, source.X, source.Y, source.Width, source.Height);
        return;
    }
    // With dest 100x50, source 30x30 and corners of 10, the middle column is 80 wide from 10
    // source pixels and the middle row 30 high from 10. Parts with no size are skipped, so a dest
    // smaller than its corners loses its middle.
    const int dxs[3] = {dest.X, dest.X + l, dest.X + dest.Width - r};
    const int dws[3] = {l, dest.Width - l - r, r};
    const int dys[3] = {dest.Y, dest.Y + t, dest.Y + dest.Height - b};
    const int dhs[3] = {t, dest.Height - t - b, b};
    const int sxs[3] = {source.X, source.X + l, source.X + source.Width - r};
    const int sws[3] = {l, source.Width - l - r, r};
    const int sys[3] = {source.Y, source.Y + t, source.Y + source.Height - b};
    const int shs[3] = {t, source.Height - t - b, b};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            part(dxs[col], dys[row], dws[col], dhs[row], sxs[col], sys[row], sws[col], shs[row]);
        }
    }
}

void PaintWindow(Gdiplus::Graphics& g, const WindowImplBase& window, ImageCache& images, const PaintState& state) {
    // These modes apply to every shape, string and image painted below. A window without a root
    // paints nothing.
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    if (const CControlUI* root = window.GetRoot()) PaintControl(g, window, *root, images, state);
}

}  // namespace toolkit::win32
