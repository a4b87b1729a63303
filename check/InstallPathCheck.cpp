/*
 * Classifies an install directory text in a fixed order (empty, a first two characters the volume
 * layer reports as no root directory, no parent path) and maps each failed result to its message.
 */
#include "check/InstallPathCheck.h"

#include "platform/Volumes.h"
#include "support/TextUtil.h"

PathCheck CheckInstallPath(const std::wstring& text) {
    if (text.empty()) return PathCheck::Empty;
    if (platform::DriveTypeOf(text.substr(0, 2)) == platform::DriveType::NoRootDir) return PathCheck::NoDrive;
    if (ParentPathW(text).empty()) return PathCheck::DriveRoot;
    return PathCheck::Ok;
}

const wchar_t* PathCheckMessage(PathCheck check) {
    switch (check) {
        case PathCheck::Empty: return L"路径为空，点击浏览选择安装路径";
        case PathCheck::NoDrive: return L"安装盘符本机上不存在,点击浏览选择安装路径";
        case PathCheck::DriveRoot: return L"安装路径不正确，请勿安装在磁盘根目录";
        case PathCheck::NoSpace: return L"安装盘符空间不足,点击浏览选择安装路径";
        case PathCheck::Ok: break;
    }
    // Ok ends here with empty text.
    return L"";
}
