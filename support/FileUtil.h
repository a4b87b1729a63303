#pragma once
// File-system questions the installer asks, on Windows-shaped paths (mapped by the
// platform layer). None of them logs or shows anything.
#include <string>
#include <system_error>

bool IsFile(const std::wstring& path);
bool IsFileA(const std::string& path);  // narrow path in the ANSI code page (936)
bool IsDirectory(const std::wstring& path);

// The standard filesystem operations of these names, on a Windows-shaped path; failure
// comes back in ec instead of an exception.
bool create_directories(const std::wstring& path, std::error_code& ec);
bool create_directory(const std::wstring& path, std::error_code& ec);

bool DeleteDirectoryContents(const std::wstring& path);
bool RemoveDirectoryTree(const std::wstring& path);

bool GetModulePathW(std::wstring& out);
bool GetModulePathA(std::string& out);           // ANSI code page, under 260 bytes
bool GetModuleDirectoryA(std::string& out);       // without trailing backslash
std::string GetModuleDirectoryA();                // empty on failure
