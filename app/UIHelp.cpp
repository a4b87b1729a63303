/*
 * Creates the single process-wide installer context on first use with double-checked locking: the
 * acquire load skips the mutex once the context exists, and the release store publishes a fully
 * built object.
 */
#include "app/UIHelp.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<CUIHelp*> g_instance{nullptr};
std::mutex g_instanceLock;
}  // namespace

CUIHelp* CUIHelp::GetInstance() {
    CUIHelp* existing = g_instance.load(std::memory_order_acquire);
    if (existing) return existing;
    std::lock_guard<std::mutex> guard(g_instanceLock);
    existing = g_instance.load(std::memory_order_relaxed);
    if (!existing) {
        existing = new CUIHelp();  // lives until the process ends
        g_instance.store(existing, std::memory_order_release);
    }
    return existing;
}

void CUIHelp::ResetForTesting() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    // The old context is deleted, so any pointer taken before a reset dangles.
    CUIHelp* old = g_instance.exchange(new CUIHelp(), std::memory_order_acq_rel);
    delete old;
}
