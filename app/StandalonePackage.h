#pragma once
// The stand-alone client package, offered in the browser when the install service could
// not be asked or offered nothing to install.
#include <string>

#include "app/UIHelp.h"

// "https://" + the build's download host + "/person/cloud_pc.7z"
std::wstring StandalonePackageAddress();

// Hands the address to the default browser ("open", shown); true when it was handed over.
bool OpenStandalonePackage();

// The text of the box that offers it: "网络请求错误，切换绿色包下载" for CHECK_NET_ERROR,
// "电脑环境检测错误，切换绿色包下载" for CHECK_ENV_ERROR; empty for any other code.
const wchar_t* StandaloneOfferText(_CHECKTYPE installType);
