/*
 * Builds the stand-alone package's download address from the build's host, opens it in the default
 * browser, and gives the offer text for each failed-check result.
 */
#include "app/StandalonePackage.h"

#include "orvane/BuildConfig.h"
#include "platform/Shell.h"
#include "support/TextUtil.h"

std::wstring StandalonePackageAddress() {
    return L"https://" + Utf8ToWide(ORVANE_DOWNLOAD_HOST) + L"/person/cloud_pc.7z";
}

bool OpenStandalonePackage() {
    return platform::ShellOpen(StandalonePackageAddress(), L"", L"", platform::ShowState::Show);
}

const wchar_t* StandaloneOfferText(_CHECKTYPE installType) {
    if (installType == CHECK_NET_ERROR) return L"网络请求错误，切换绿色包下载";
    if (installType == CHECK_ENV_ERROR) return L"电脑环境检测错误，切换绿色包下载";
    return L"";
}
