#pragma once
// One run of orvane-setup: the start-up every installer front end shares, the probe, and
// by its code and the command the job, the client start or the uninstall hand-off, each
// through the same functions the windows call.
#include "cli/SetupArguments.h"
#include "cli/SetupConsole.h"
#include "cli/SetupOutcome.h"

// Fills *outcome and returns its exit code (also in outcome->exit).
SetupExit RunSetup(const SetupArguments& args, SetupConsole& console, SetupOutcome* outcome);

