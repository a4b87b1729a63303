/*
 * Maps Windows-shaped paths onto a native tree and back. Drive X: becomes <root>/drives/x, except
 * Z:, which is the real "/". The root comes from SetSystemRoot, else ORVANE_ROOT, else an absolute
 * XDG_DATA_HOME plus /orvane, else the home directory. SystemRoot is called for each mapping so
 * the current root applies, and it creates drive C: the first time a root is seen. Reverse mapping
 * falls back to Z: for anything outside the drives directory.
 */
#include "platform/Paths.h"
#include "platform/SystemRoot.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/detail/Utf8.h"

namespace platform {
namespace {

constexpr wchar_t kUserName[] = L"user";

// Guards both root strings. SystemRoot and SetSystemRoot take it, so neither may be called while
// it is held.
std::mutex g_rootLock;
std::string g_explicitRoot;   // set by SetSystemRoot
std::string g_createdRoot;    // the last root made sure to exist

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

wchar_t LowerLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "/tmp/orvane-" + std::to_string(getuid());
}

std::string DefaultRoot() {
    if (const char* env = std::getenv("ORVANE_ROOT"); env && *env) return env;
    // A relative XDG_DATA_HOME is ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && data[0] == '/') {
        return std::string(data) + "/orvane";
    }
    return HomeDirectory() + "/.local/share/orvane";
}

// Absolute, without "." / ".." parts and without trailing slash.
std::string NormalRoot(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir, ec);
    // If absolute() fails, the text is normalised as given.
    if (ec) p = dir;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Splits at either separator and resolves "." and "..". With clamp, ".." at the top is
// dropped (a drive's root has no parent); without it a leading ".." is kept.
std::vector<std::wstring> Components(std::wstring_view rest, bool clamp) {
    // Example: "a\.\b\..\c" gives [a, c]. "..\x" gives [x] with clamp and [.., x] without it.
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = i;
        while (j < rest.size() && !IsSeparator(rest[j])) ++j;
        std::wstring part(rest.substr(i, j - i));
        i = j + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            // A ".." kept earlier cannot be cancelled, so "..\.." stays as two parts when not
            // clamping.
            if (!parts.empty() && parts.back() != L"..") {
                parts.pop_back();
            } else if (!clamp) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

std::string JoinNative(std::string base, const std::vector<std::wstring>& parts) {
    for (const auto& part : parts) {
        if (base.empty() || base.back() != '/') base += '/';
        base += detail::ToUtf8(part);
    }
    return base;
}

std::string RelativeNative(std::wstring_view path) {
    auto parts = Components(path, /*clamp=*/false);
    if (parts.empty()) return ".";
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += '/';
        out += detail::ToUtf8(part);
    }
    // Keeps a trailing separator: "dir\" maps to "dir/".
    if (IsSeparator(path.back())) out += '/';
    return out;
}

std::string DriveRoot(wchar_t letter) {
    if (LowerLetter(letter) == L'z') return "/";
    return SystemRoot() + "/drives/" + static_cast<char>(LowerLetter(letter));
}

// The Windows form of a native absolute path below base (which has no trailing slash).
bool StripPrefix(const std::string& path, const std::string& base, std::string* rest) {
    // The prefix must end at a '/' boundary, so base "/r/drives" does not match "/r/drivesx".
    if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
    if (path.size() == base.size()) {
        rest->clear();
        return true;
    }
    if (path[base.size()] != '/') return false;
    *rest = path.substr(base.size() + 1);
    return true;
}

std::wstring WindowsForm(wchar_t letter, const std::string& rest, bool trailing) {
    std::wstring out{letter, L':', L'\\'};
    std::wstring wide = detail::FromUtf8(rest);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    out += wide;
    // A bare drive already ends in a backslash, so one is added only after a non-empty rest.
    if (trailing && !wide.empty()) out += L'\\';
    return out;
}

// Under <root>/drives/<letter>: that drive; the caller falls back to Z:.
bool DriveForm(const std::string& normal, const std::string& root, bool trailing,
               std::wstring* out) {
    std::string rest;
    if (!StripPrefix(normal, root + "/drives", &rest) || rest.empty()) return false;
    const char letter = rest[0];
    // A drive directory is one letter followed by '/' or the end, so ".../drives/cd" is rejected.
    if (!(letter >= 'a' && letter <= 'z') || (rest.size() > 1 && rest[1] != '/')) return false;
    if (letter == 'z') return false;  // Z: is the real "/", never a directory of the root
    *out = WindowsForm(static_cast<wchar_t>(letter - 'a' + 'A'), rest.size() > 2 ? rest.substr(2) : "",
                       trailing);
    return true;
}

}  // namespace

std::string SystemRoot() {
    std::lock_guard<std::mutex> guard(g_rootLock);
    std::string root = g_explicitRoot.empty() ? NormalRoot(DefaultRoot()) : g_explicitRoot;
    // Creation runs only when the root changes. A failure leaves g_createdRoot unchanged, so the
    // next call tries again.
    if (root != g_createdRoot) {
        std::error_code ec;
        // Drive C: is always there, as on every Windows machine; other drives exist
        // when their directory does.
        std::filesystem::create_directories(root + "/drives/c", ec);
        if (!ec) g_createdRoot = root;
    }
    return root;
}

void SetSystemRoot(const std::string& nativeDir) {
    {
        std::lock_guard<std::mutex> guard(g_rootLock);
        g_explicitRoot = nativeDir.empty() ? std::string() : NormalRoot(nativeDir);
    }
    // Called after the guard's scope ends because SystemRoot locks the same non-recursive mutex.
    // It creates the new root's drive C:.
    SystemRoot();
}

std::string ToNativePath(const std::wstring& windowsPath) {
    std::wstring_view path = windowsPath;
    if (path.empty()) return {};
    // The long-path prefix "\\?\" changes nothing here.
    if (path.size() >= 6 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'?' &&
        IsSeparator(path[3]) && IsDriveLetter(path[4]) && path[5] == L':') {
        // Example: "\\?\C:\x" continues as "C:\x".
        path.remove_prefix(4);
    }
    const bool trailing = IsSeparator(path.back());
    std::string base;
    std::wstring_view rest;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        base = DriveRoot(path[0]);  // "C:name" has no current directory per drive: "C:\name"
        rest = path.substr(2);
    } else if (IsSeparator(path[0])) {
        base = DriveRoot(L'c');  // also "\\server\share": no network, it stays inside C:
        rest = path;
    } else {
        return RelativeNative(path);
    }
    // Clamping keeps a path inside its drive: "C:\..\..\x" gives <root>/drives/c/x.
    const auto parts = Components(rest, /*clamp=*/true);
    std::string out = JoinNative(base, parts);
    if (trailing && !parts.empty()) out += '/';
    return out;
}

std::wstring FromNativePath(const std::string& nativePath) {
    if (nativePath.empty()) return {};
    const bool trailing = nativePath.back() == '/';
    // Relative paths only get their separators swapped, with no mapping.
    if (nativePath[0] != '/') {
        std::wstring out = detail::FromUtf8(nativePath);
        for (wchar_t& c : out) {
            if (c == L'/') c = L'\\';
        }
        return out;
    }
    const std::string normal = NormalRoot(nativePath);
    const std::string root = SystemRoot();
    std::wstring out;
    if (DriveForm(normal, root, trailing, &out)) return out;
    // The root may be reached through a symbolic link (/tmp on some systems), and paths the
    // kernel reports (/proc/self/exe) are resolved ones.
    std::error_code ec;
    const std::string realRoot = std::filesystem::canonical(root, ec).string();
    if (!ec && realRoot != root && DriveForm(normal, realRoot, trailing, &out)) return out;
    // Example: "/etc/hosts" outside the root gives "Z:\etc\hosts", and "/" gives "Z:\".
    return WindowsForm(L'Z', normal.size() > 1 ? normal.substr(1) : "", trailing);
}

std::filesystem::path SystemPath(const std::wstring& windowsPath) {
    return std::filesystem::path(ToNativePath(windowsPath));
}

std::string SystemPathUtf8(const std::wstring& windowsPath) { return ToNativePath(windowsPath); }

std::wstring GetUserProfileDirectory() { return std::wstring(L"C:\\Users\\") + kUserName; }

std::wstring GetTempDirectory() {
    const std::wstring temp = GetUserProfileDirectory() + L"\\AppData\\Local\\Temp\\";
    std::error_code ec;
    // Creation errors are ignored, and the path is returned anyway.
    std::filesystem::create_directories(ToNativePath(temp), ec);
    return temp;
}

std::wstring GetModuleFileName() {
    std::error_code ec;
    // Linux resolves /proc/self/exe to the executable's real path, which the next line maps to
    // Windows form.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return FromNativePath(exe.string());
}

}  // namespace platform
