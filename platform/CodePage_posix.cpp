#include "platform/CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

static_assert(sizeof(wchar_t) == 4, "the POSIX layer expects 32-bit wide characters");

// wchar_t holds UTF-32 code points in the machine's byte order.
const char* WideCharset() {
    return std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
}

// glibc knows 936 as "CP936" (an alias of its GBK table, which also maps 0x80 to the euro
// sign as the Windows code page does); other iconv builds may only know "GBK". GB18030 is
// not used: it encodes characters that code page 936 cannot hold.
std::initializer_list<const char*> CharsetNames(unsigned codePage) {
    static const std::initializer_list<const char*> kChs = {"CP936", "GBK"};
    static const std::initializer_list<const char*> kUtf8 = {"UTF-8"};
    if (codePage == kCodePageChs) return kChs;
    if (codePage == kCodePageUtf8) return kUtf8;
    return {};
}

class Converter {
public:
    Converter(std::initializer_list<const char*> to, std::initializer_list<const char*> from) {
        for (const char* t : to) {
            for (const char* f : from) {
                cd_ = iconv_open(t, f);
                if (Valid()) return;
            }
        }
    }
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input. An invalid or unconvertible unit of `unit` bytes fails the
    // conversion, or becomes `replacement` when one is given.
    bool Run(const char* data, size_t size, size_t unit, const char* replacement,
             std::string* out) {
        out->clear();
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char buffer[1024];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof(buffer);
            size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            int err = errno;
            out->append(buffer, static_cast<size_t>(o - buffer));
            if (r != static_cast<size_t>(-1)) continue;
            if (err == E2BIG) continue;
            if (err != EILSEQ || replacement == nullptr || inLeft < unit) return false;
            out->append(replacement);
            in += unit;
            inLeft -= unit;
        }
        char* o = buffer;
        size_t oLeft = sizeof(buffer);
        if (iconv(cd_, nullptr, nullptr, &o, &oLeft) == static_cast<size_t>(-1)) return false;
        out->append(buffer, static_cast<size_t>(o - buffer));
        return true;
    }

private:
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

std::string FromWide(const std::wstring& text, unsigned codePage, const char* replacement) {
    if (text.empty()) return {};
    Converter conv(CharsetNames(codePage), {WideCharset()});
    std::string out;
    if (!conv.Valid()) return {};
    if (!conv.Run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
                  sizeof(wchar_t), replacement, &out)) {
        return {};
    }
    return out;
}

}  // namespace

std::string WideToCodePage(const std::wstring& text, unsigned codePage) {
    return FromWide(text, codePage, nullptr);
}

std::string WideToCodePageReplacing(const std::wstring& text, unsigned codePage,
                                    char replacement) {
    const char rep[2] = {replacement, '\0'};
    return FromWide(text, codePage, rep);
}

std::wstring CodePageToWide(const std::string& bytes, unsigned codePage) {
    if (bytes.empty()) return {};
    Converter conv({WideCharset()}, CharsetNames(codePage));
    std::string raw;
    if (!conv.Valid() || !conv.Run(bytes.data(), bytes.size(), 1, nullptr, &raw)) return {};
    std::wstring out(raw.size() / sizeof(wchar_t), L'\0');
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(wchar_t));
    return out;
}

unsigned ConsoleCodePage() { return kCodePageUtf8; }

}  // namespace platform
