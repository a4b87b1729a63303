#pragma once
// One headless toolkit for the length of a scope: the backend, made current, and a
// scripted user driving it. Tests make one per test.
#include "toolkit/Toolkit.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "toolkit/headless/ScriptedUser.h"

namespace toolkit {

class HeadlessSession {
public:
    explicit HeadlessSession(const std::wstring& resourcePath = L"") : user(backend) {
        Initialize(&backend, resourcePath);
    }
    ~HeadlessSession() { Shutdown(); }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    HeadlessBackend backend;
    ScriptedUser user;
};

}  // namespace toolkit
