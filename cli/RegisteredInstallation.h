#pragma once
// The installation the vendor key describes, read without asking the install service: what
// start and uninstall need when the service cannot be asked, and what tells "nothing is
// installed" from "the registration is incomplete".
#include <string>

struct RegisteredInstallation {
    bool any = false;       // "installDir" is registered
    bool complete = false;  // "installDir", "Start" and "Version" registered, by a job that finished
    std::wstring installDir;
    std::wstring clientExe;
    std::wstring version;
};

RegisteredInstallation ReadRegisteredInstallation();
