/*
 * Holds the process-wide backend pointer and the resource path. The backend pointer is atomic, so
 * any thread reads it without a lock. The path is guarded by a mutex and always returned as a
 * copy.
 */
#include "toolkit/Toolkit.h"

#include <atomic>
#include <mutex>

#include "platform/Dialogs.h"
#include "toolkit/Backend.h"

namespace toolkit {
namespace {

std::atomic<Backend*> g_backend{nullptr};
std::mutex g_pathMutex;
std::wstring g_resourcePath;

}  // namespace

void Initialize(Backend* backend, const std::wstring& resourcePath) {
    g_backend.store(backend);
    SetResourcePath(resourcePath);
    // With a null backend only the path is set, and any handlers installed earlier stay.
    if (backend == nullptr) return;
    platform::SetMessageBoxHandler([backend](const platform::MessageBoxRequest& request) {
        return backend->ShowMessageBox(request, 0);
    });
    platform::SetFolderBrowserHandler([backend](const std::wstring& title, std::wstring* chosen) {
        return backend->BrowseForFolder(title, chosen, 0);
    });
}

void Shutdown() {
    // The handlers that capture the backend pointer are removed before that pointer is cleared.
    platform::SetMessageBoxHandler(nullptr);
    platform::SetFolderBrowserHandler(nullptr);
    g_backend.store(nullptr);
    SetResourcePath(L"");
}

Backend* GetBackend() { return g_backend.load(); }

void SetResourcePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_resourcePath = path;
}

std::wstring GetResourcePath() {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_resourcePath;
}

}  // namespace toolkit
