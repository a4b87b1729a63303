#include "comm/ChannelSettings.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "comm/ChannelCipher.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "support/TextUtil.h"

namespace {

constexpr size_t kSettingBufferChars = 4096;

// A narrow path in code page 936 as the file streams need it.
std::filesystem::path StreamPath(const std::string& chsPath) {
    return platform::SystemPath(ChsToWide(chsPath));
}

}  // namespace

std::wstring ReadInstallerSetting(const std::wstring& path, const std::wstring& key) {
    std::wstring value;
    const size_t count =
        platform::ReadProfileString(L"Installer", key, L"", &value, kSettingBufferChars, path);
    return count != 0 ? value : std::wstring();
}

int DecipherFile(const std::string& in, const char* key, const std::string& out) {
    std::ifstream input(StreamPath(in), std::ios::binary);
    if (!input) return -3;
    // Read before the plain file is emptied. A stream opens a directory and then throws
    // from its first read, so a failed read counts as a file that cannot be opened.
    std::string cipher;
    try {
        cipher.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return -3;
    }
    std::ofstream output(StreamPath(out), std::ios::binary | std::ios::trunc);
    if (!output) return -1;

    const std::string plain = DecipherChannelBytes(cipher, std::string_view(key, strnlen(key, 8)));
    output.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    return 1;
}
