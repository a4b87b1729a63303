#pragma once
// The stand-alone client package, offered in the browser when the install service could
// not be asked or offered nothing to install.
#include <string>

// "https://" + the build's download host + "/person/cloud_pc.7z"
std::wstring StandalonePackageAddress();

// Hands the address to the default browser ("open", shown); true when it was handed over.
bool OpenStandalonePackage();
