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
