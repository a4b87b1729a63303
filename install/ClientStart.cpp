/*
 * Has the shell open the context's client executable within its install directory, shown, and
 * reports acceptance.
 */
#include "install/ClientStart.h"

#include "app/UIHelp.h"
#include "platform/Shell.h"
#include "support/TextUtil.h"

bool StartInstalledClient() {
    const CUIHelp& context = *CUIHelp::GetInstance();
    return platform::ShellOpen(JoinPathW(context.installDir, context.clientExe), L"", L"",
                               platform::ShowState::Show);
}
