#pragma once
// The toolkit's own Windows backend: native windows of the registered class names drawn
// with GDI+, native dialogs owned by the windows that show them. Only in the Windows build.
#include <memory>

#include "toolkit/Backend.h"

namespace toolkit {

std::unique_ptr<Backend> MakeWin32Backend();

}  // namespace toolkit
