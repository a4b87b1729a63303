#pragma once
// A whole run of the installer, in-process with the headless backend and a scripted user,
// against the development server in a private network and a system root of its own. The
// run happens on a thread of its own (the installer's main thread); the test plays the
// user. Whatever the run started (the client, the uninstaller) and the server are ended
// when the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/DevServer.h"
#include "support/TestRoot.h"
#include "toolkit/headless/HeadlessSession.h"

namespace e2e {

inline constexpr char kServedVersion[] = "1.0.0.0";
// What the install options window proposes on a machine with drive C: alone.
inline constexpr wchar_t kDefaultInstallDir[] = L"C:\\Program Files\\zeruvoredur\\";
inline constexpr char kPlainRequestBody[] = "{\t\"product\": 6,\t\"version\" : \"0.0.0.0\" }";

std::string DemoPackage();           // build/demo/cloud_pc.7z
std::string DemoFile(const char* name);  // a file of the demo package, as built

class InstallerRun : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves package as version, with further options (faults).
    void StartServer(const std::vector<std::string>& extra = {}, const std::string& package = DemoPackage(),
                     const std::string& version = kServedVersion);
    // RunInstaller(commandLine) on the installer's thread.
    void Launch(const std::string& commandLine = "");
    // Waits for the run to end; its result. A run that does not end fails the test.
    int Finish();
    // In the install options window: waits for the proposed directory, ticks the
    // agreement and clicks "快速安装". The directory as the window confirms it.
    std::wstring InstallWithTheProposal();

    // An earlier installation: the demo files in dir and the vendor key naming them.
    void PlaceInstallation(const std::wstring& dir, const std::wstring& version);

    // Event numbers of the reports the service accepted (their sign checked out), in order.
    std::vector<std::string> Events() const;
    // The value of a registry string, empty when missing.
    std::wstring RegistryValue(bool localMachine, const std::wstring& key, const std::wstring& name) const;
    std::string Native(const std::wstring& windowsPath) const { return root_.Native(windowsPath); }
    // Waits until the demo client in dir recorded its start and runs.
    bool ClientStartedFrom(const std::wstring& dir) const;
    std::vector<int> ExitRequests() const;
    bool AnyWindowEver(const std::wstring& className) const;

    testing_support::ScopedSystemRoot root_;
    testing_support::DevServer server_{root_.path()};
    toolkit::HeadlessSession session_;
    toolkit::ScriptedUser& user_ = session_.user;

private:
    int WaitForResult(std::chrono::seconds timeout);
    void Abandon();

    std::thread run_;
    std::promise<int> result_;
    mutable std::mutex exitMutex_;
    std::vector<int> exitRequests_;
};

}  // namespace e2e
