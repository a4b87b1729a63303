#pragma once
// A test of the service client against the development server: a private network, a
// fresh system root with the day log in it, the embedded files staged into the temporary
// directory as the start-up does, and a server that is started by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Staging.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "support/DevServer.h"
#include "support/LogCapture.h"
#include "support/NetNamespace.h"
#include "support/TestRoot.h"

class CommFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ORVANE_REQUIRE_PRIVATE_NETWORK();
        package_ = root_.path() + "/pkg.7z";
        testing_support::WriteTestPackage(package_, 64 * 1024 + 3);
    }

    void StageStartupFiles() {
        ASSERT_TRUE(StageCaBundle());
        ASSERT_TRUE(StageResourceToTemp(L"NetLink.dat", platform::FindModuleResource(L"DATA", 152)));
        ASSERT_TRUE(StageResourceToTemp(L"dat.ini", platform::FindModuleResource(L"DATA", 105)));
    }

    void StartServer(std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--package", package_, "--version", "3.2.1.0"});
        ASSERT_TRUE(server_.Start(args)) << server_.Output();
    }

    // A file in the temporary directory, by its real path.
    std::string TempFile(const std::wstring& name) const {
        return root_.Native(platform::GetTempDirectory() + name);
    }

    testing_support::ScopedSystemRoot root_;
    testing_support::LogCapture log_{root_};
    testing_support::DevServer server_{root_.path()};
    std::string package_;
};
