/*
 * Reads one value from the plain installer settings file and turns the enciphered channel file
 * into a plain one. DecipherFile reads the whole input before writing any output.
 */
#include "comm/ChannelSettings.h"

#include <cstring>

#include "comm/ChannelCipher.h"
#include "platform/FileContents.h"
#include "platform/Profile.h"
#include "support/TextUtil.h"

namespace {

constexpr size_t kSettingBufferChars = 4096;

}  // namespace

std::wstring ReadInstallerSetting(const std::wstring& path, const std::wstring& key) {
    std::wstring value;
    const size_t count =
        platform::ReadProfileString(L"Installer", key, L"", &value, kSettingBufferChars, path);
    // A count of 0 gives empty text, whatever value holds.
    return count != 0 ? value : std::wstring();
}

int DecipherFile(const std::string& in, const char* key, const std::string& out) {
    // Read before the plain file is emptied; a directory, FIFO or device is no channel file.
    std::string cipher;
    if (!platform::ReadFileContents(ChsToWide(in), &cipher)) return -3;
    // strnlen stops at 8, so a longer key passes only its first 8 bytes and a shorter one passes
    // what it has.
    const std::string plain = DecipherChannelBytes(cipher, std::string_view(key, strnlen(key, 8)));
    if (!platform::WriteFileContents(ChsToWide(out), plain)) return -1;
    return 1;
}
