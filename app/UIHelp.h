#pragma once
// The installer context: what one window learns and a later one needs.
#include <cstdint>
#include <string>

enum _CHECKTYPE : int32_t {
    CHECK_NET_ERROR = 0,
    CHECK_INSTALL = 1,
    CHECK_UPGRADE = 2,
    CHECK_START = 3,
    CHECK_REPAIR = 4,
    CHECK_UNINSTALL = 5,
    CHECK_ENV_ERROR = 6,
};

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CUIHelp {
public:
    static CUIHelp* GetInstance();
    virtual ~CUIHelp() = default;

    WindowRect windowRect;
    _CHECKTYPE installType = CHECK_NET_ERROR;
    std::wstring installDir = L"C:\\Program Files\\ZeruvoRedur";
    std::wstring clientExe = L"ovClient.exe";

    // Tests start every run from a fresh context.
    static void ResetForTesting();

private:
    CUIHelp() = default;
};
