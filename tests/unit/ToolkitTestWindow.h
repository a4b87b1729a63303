#pragma once
// A window of the toolkit for tests: a skin of its own (zip resource kTestSkinNumber) and
// hooks that record what the base hands to a window.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/WindowImplBase.h"

namespace toolkit_test {

constexpr int kTestSkinNumber = 940;
constexpr uint32_t kEchoMessage = toolkit::kMsgUser + 7;  // answers lParam + 1

// 400 x 300; the caption band is x 10..390, y 0..100.
inline const char kTestXml[] = R"(<!-- 测试窗口 -->
<?xml version="1.0" encoding="utf-8" standalone="yes" ?>
<Window size="400,300" caption="10,0,10,100" roundcorner="4,4">
  <Font name="微软雅黑" size="18" id="0" default="true" />
  <VerticalLayout bkcolor="#1C1C1E">
    <Label name="title" text="标题" float="true" pos="0,0,400,40" />
    <Button name="closebtn" float="true" pos="370,10,390,30" />
    <Button name="offtop" enabled="false" float="true" pos="250,10,290,30" />
    <Button name="hiddenbtn" visible="false" float="true" pos="300,50,340,90" />
    <Option name="agree" float="true" pos="20,60,36,76" />
    <Edit name="path" float="true" pos="50,60,300,80" />
    <Button name="ok" text="确定" float="true" pos="100,200,200,240" />
    <Button name="off" enabled="false" float="true" pos="220,200,320,240" />
    <Button name="under" float="true" pos="20,250,80,290" />
    <Label name="over" float="true" pos="10,240,90,295" />
    <Progress name="bar" float="true" pos="0,295,400,300" />
  </VerticalLayout>
</Window>
)";

// Registers the test skin package once per process.
void RegisterTestSkin();

class TestWindow : public toolkit::WindowImplBase {
public:
    explicit TestWindow(std::wstring file = L"Test.xml", int resource = kTestSkinNumber)
        : file_(std::move(file)), resource_(resource) {}

    std::wstring WindowClassName() const override { return L"TestWndUI"; }
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return file_; }
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return resource_; }

    void OnControlsReady() override { ++ready; }
    void OnWindowDestroyed() override { ++destroyed; }
    bool OnEnterOrEscape(uint32_t key) override {
        return baseKeys ? WindowImplBase::OnEnterOrEscape(key) : false;
    }
    intptr_t OnCloseRequest(uintptr_t wParam, intptr_t lParam, bool& handled) override {
        ++closeRequests;
        WindowImplBase::OnCloseRequest(wParam, lParam, handled);
        handled = refuseClose.load();
        return 0;
    }
    intptr_t OnUnhandledMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override {
        if (msg != kEchoMessage) return WindowImplBase::OnUnhandledMessage(msg, wParam, lParam, handled);
        echoThread = std::this_thread::get_id();
        handled = true;
        return lParam + 1;
    }
    void OnNotification(toolkit::Notification& n) override {
        Log(L"window:" + n.type + L":" + (n.sender ? n.sender->GetName() : L""));
        WindowImplBase::OnNotification(n);
    }

    void Log(const std::wstring& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back(line);
    }
    std::vector<std::wstring> TakeLog() {
        std::lock_guard<std::mutex> lock(logMutex);
        return std::exchange(log, {});
    }

    int ready = 0;
    int destroyed = 0;
    int closeRequests = 0;
    bool baseKeys = true;
    std::atomic<bool> refuseClose{false};
    std::thread::id echoThread;
    std::mutex logMutex;
    std::vector<std::wstring> log;

private:
    std::wstring file_;
    int resource_;
};

// Creates a window on a thread of its own and runs it modally there; the test thread
// plays the user. The window object stays readable after the loop ended.
class ModalRun {
public:
    using Setup = std::function<void(TestWindow&)>;
    explicit ModalRun(std::unique_ptr<TestWindow> window, Setup beforeCreate = nullptr);
    ~ModalRun();

    TestWindow& window() { return *window_; }
    toolkit::WindowHandle handle() const { return handle_; }
    // Waits for the loop to end; the closing code.
    int Join();

private:
    std::unique_ptr<TestWindow> window_;
    toolkit::WindowHandle handle_ = 0;
    std::thread thread_;
    std::promise<int> code_;
    std::future<int> result_ = code_.get_future();
    bool joined_ = false;
    int joinedCode_ = 0;
};

}  // namespace toolkit_test
