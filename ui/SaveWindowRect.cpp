/*
 * Copies a window's screen rectangle into the shared context when its button is clicked.
 */
#include "ui/SaveWindowRect.h"

#include "app/UIHelp.h"

bool SaveWindowRect(toolkit::WindowImplBase& window, const toolkit::Notification& n) {
    if (n.type != L"click") return true;
    const toolkit::UiRect r = window.GetWindowRect();
    CUIHelp::GetInstance()->windowRect = WindowRect{r.left, r.top, r.right, r.bottom};
    return true;
}
