/*
 * Registers the test skin package once per process and runs a TestWindow modally on a thread of
 * its own. The ModalRun constructor blocks until Create has returned on that thread, so the handle
 * is ready when it returns. RunModal's code goes into a promise. Join joins the thread once and
 * caches the code, so the destructor and any later call return the same value.
 */
#include "ToolkitTestWindow.h"

#include "support/ZipMaker.h"

namespace toolkit_test {

void RegisterTestSkin() {
    static std::once_flag once;
    // The package holds Test.xml and Broken.xml, whose markup is cut off before its closing tags
    // so the skin cannot be parsed.
    std::call_once(once, [] {
        testing_support::RegisterTestResource(
            L"ZIPRES", kTestSkinNumber,
            testing_support::MakeZip({{"Test.xml", kTestXml},
                                      {"Broken.xml", "<Window size=\"1,1\"><VerticalLayout>"}}));
    });
}

ModalRun::ModalRun(std::unique_ptr<TestWindow> window, Setup beforeCreate) : window_(std::move(window)) {
    std::promise<toolkit::WindowHandle> created;
    std::future<toolkit::WindowHandle> createdFuture = created.get_future();
    thread_ = std::thread([this, beforeCreate, &created] {
        if (beforeCreate) beforeCreate(*window_);
        created.set_value(window_->Create(0, L"Orvane云电脑安装程序", 0x10CE0000, 0x100));
        code_.set_value(window_->RunModal());
    });
    handle_ = createdFuture.get();
}

ModalRun::~ModalRun() {
    if (!joined_) {
        // A test that failed half-way: end the loop so the thread can be joined.
        if (window_->IsWindow()) {
            // With refuseClose still set, OnCloseRequest would keep the window, the loop would
            // never end and Join would block.
            window_->refuseClose = false;
            window_->Close(0);
        }
        Join();
    }
}

int ModalRun::Join() {
    if (!joined_) {
        thread_.join();
        joinedCode_ = result_.get();
        joined_ = true;
    }
    return joinedCode_;
}

}  // namespace toolkit_test
