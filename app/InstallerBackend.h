#pragma once
// The toolkit backend the installer program shows its windows with: the native one where
// the build has it, else the headless one (nothing is shown).
#include <memory>

#include "toolkit/Backend.h"

std::unique_ptr<toolkit::Backend> MakeInstallerBackend();
