#pragma once
// Process-wide set-up of the toolkit: the backend and the resource path.
#include <string>

namespace toolkit {

class Backend;

// Makes the backend current (not owned; it must outlive Shutdown) and installs its message
// box and folder browser as the platform's dialog handlers. Call before the first window.
void Initialize(Backend* backend, const std::wstring& resourcePath = L"");
// Removes the backend and the dialog handlers again. No window may be alive.
void Shutdown();
Backend* GetBackend();

// Folder (Windows-shaped) that loose skin files and skin zip files are read from.
void SetResourcePath(const std::wstring& path);
std::wstring GetResourcePath();

}  // namespace toolkit
