#include "toolkit/win32/detail/FontChoice.h"

#include <map>
#include <mutex>

#include "support/Log.h"
#include "toolkit/win32/detail/Gdi.h"

namespace toolkit::win32 {
namespace {

// Faces with Chinese characters, most fitting first: the systems' own, then the ones a
// Linux machine offers under a compatibility layer.
const wchar_t* const kChineseFaces[] = {
    L"微软雅黑", L"Microsoft YaHei", L"Microsoft YaHei UI", L"WenQuanYi Micro Hei", L"文泉驿微米黑",
    L"Noto Sans CJK SC", L"Source Han Sans SC", L"SimHei", L"黑体", L"SimSun", L"宋体", L"NSimSun",
    L"WenQuanYi Zen Hei", L"Droid Sans Fallback", L"AR PL UMing CN",
};

bool Installed(const std::wstring& face) {
    Gdiplus::FontFamily family(face.c_str());
    return family.IsAvailable() == TRUE;
}

std::wstring FirstInstalledChineseFace() {
    for (const wchar_t* face : kChineseFaces) {
        if (Installed(face)) return face;
    }
    return L"Tahoma";  // linked to a Chinese face where the system has one
}

}  // namespace

std::wstring ChooseFontFace(const std::wstring& wanted) {
    static std::mutex mutex;
    static std::map<std::wstring, std::wstring> chosen;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = chosen.find(wanted);
    if (it != chosen.end()) return it->second;
    std::wstring face = !wanted.empty() && Installed(wanted) ? wanted : FirstInstalledChineseFace();
    if (face != wanted) {
        WriteLog(LogLevel::Info, L"", __LINE__, L"ChooseFontFace", L"font %ls is not installed, using %ls",
                 wanted.c_str(), face.c_str());
    }
    chosen.emplace(wanted, face);
    return face;
}

}  // namespace toolkit::win32
