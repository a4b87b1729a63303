#pragma once
// Starting the installed client: the completion step, the start prompt and the
// command-line front end all start it the same way.

// Opens installDir joined with clientExe (one backslash between them, whether or not
// installDir ends in one) with the shell verb "open", no parameters, shown. True when the
// shell took it; the callers go on either way.
bool StartInstalledClient();
