#pragma once
// Writing the embedded files into the temporary directory at start-up.
#include <string>

#include "platform/Resources.h"

// Makes <directory><fileName> hold exactly the resource's bytes (the rule shared by the
// staging and the copies into the install directory).
bool WriteResourceToFile(const std::wstring& directory, const std::wstring& fileName,
                         platform::ResourceHandle resource);
bool StageResourceToTemp(const std::wstring& fileName, platform::ResourceHandle resource);
bool StageCaBundle();
bool EnableDebugPrivilege();
