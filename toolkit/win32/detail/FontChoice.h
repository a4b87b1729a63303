#pragma once
// The face the skin's text is drawn in: the one a description names when the system has
// it, else an installed face that holds Chinese characters, chosen once at run time.
#include <string>

namespace toolkit::win32 {

// The face to use for a face name of a description.
std::wstring ChooseFontFace(const std::wstring& wanted);

}  // namespace toolkit::win32
