#pragma once
// Parsing of attribute values as the window descriptions write them. Every parser reports
// failure by its result and leaves the output alone; a control keeps its previous value
// when an attribute cannot be read.
#include <string>
#include <string_view>

#include "toolkit/UiTypes.h"

namespace toolkit {

// "#RRGGBB" (opaque) or "0xAARRGGBB"; "0xRRGGBB" (six digits) is read as it stands, so its
// alpha is 0 as the number says.
bool ParseColor(std::wstring_view text, UiColor* out);
// "l,t,r,b" (blanks allowed).
bool ParseRect(std::wstring_view text, UiRect* out);
// "cx,cy".
bool ParseSize(std::wstring_view text, UiSize* out);
// A whole decimal number, optionally negative.
bool ParseInt(std::wstring_view text, int* out);
// "true" is true, anything else false (the descriptions write "true" and "false").
bool ParseBool(std::wstring_view text);

// An image reference: either a bare file name or "file='x.png' dest='l,t,r,b' ...".
struct ImageRef {
    std::wstring file;
    bool hasDest = false;
    UiRect dest;  // where the image goes, relative to the control
    bool hasSource = false;
    UiRect source;  // the part of the image drawn
    UiRect corner;  // nine-grid: edges of the image that keep their size when stretched
    std::wstring text;  // the attribute as written

    bool IsEmpty() const { return file.empty(); }
};
ImageRef ParseImageRef(std::wstring_view text);

}  // namespace toolkit
