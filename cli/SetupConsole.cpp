#include "cli/SetupConsole.h"

#include <mutex>

#include "platform/Console.h"
#include "platform/Dialogs.h"
#include "support/TextUtil.h"

struct SetupConsole::Boxes {
    std::mutex lock;
    std::vector<std::wstring> shown;
};

namespace {

platform::StandardStream HumanStream(bool json) {
    return json ? platform::StandardStream::Error : platform::StandardStream::Output;
}

}  // namespace

SetupConsole::SetupConsole(bool json, bool quiet) : json_(json), boxes_(std::make_shared<Boxes>()) {
    platform::SeparateStandardOutput();
    const platform::StandardStream human = HumanStream(json);
    const bool terminal = !quiet && platform::IsTerminal(human);
    progress_ = std::make_unique<ProgressPrinter>([this](std::string_view text) { WriteHuman(text); }, terminal,
                                                  platform::TerminalColumns(human));
    std::shared_ptr<Boxes> boxes = boxes_;
    platform::SetMessageBoxHandler([boxes](const platform::MessageBoxRequest& box) {
        const std::wstring line = box.caption + L": " + box.text;
        {
            std::lock_guard<std::mutex> guard(boxes->lock);
            boxes->shown.push_back(line);
        }
        platform::WriteConsoleText(platform::StandardStream::Error, WideToUtf8(line) + "\n");
        return box.buttons == platform::DialogButtons::Ok ? platform::DialogResult::Ok
                                                          : platform::DialogResult::Cancel;
    });
}

SetupConsole::~SetupConsole() { platform::SetMessageBoxHandler({}); }

void SetupConsole::WriteHuman(std::string_view text) { platform::WriteConsoleText(HumanStream(json_), text); }

void SetupConsole::WriteError(std::string_view text) {
    platform::WriteConsoleText(platform::StandardStream::Error, text);
}

void SetupConsole::Say(const std::string& line) {
    progress_->Finish(false);  // closes an open bar line; the job's end was shown already
    WriteHuman(line + "\n");
}

void SetupConsole::Say(const std::wstring& line) { Say(WideToUtf8(line)); }

void SetupConsole::Failure(const std::wstring& caption, const std::wstring& text) {
    progress_->Finish(false);
    WriteError(WideToUtf8(caption + L": " + text) + "\n");
}

void SetupConsole::Json(const std::string& text) { platform::WriteConsoleText(platform::StandardStream::Output, text); }

std::vector<std::wstring> SetupConsole::MessageBoxes() const {
    std::lock_guard<std::mutex> guard(boxes_->lock);
    return boxes_->shown;
}
