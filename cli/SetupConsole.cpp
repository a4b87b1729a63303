/*
 * Routes orvane-setup's output and answers message boxes without a person. The constructor builds
 * a ProgressPrinter that writes to the reader's stream. It also installs a message box handler
 * that records each box in a shared Boxes record, echoes it to standard error and returns an
 * answer at once. The handler holds its own reference to Boxes, and the destructor removes the
 * handler again. MessageBoxes and LastFileError read the record under its lock.
 */
#include "cli/SetupConsole.h"

#include <exception>
#include <mutex>

#include "cli/SystemErrorText.h"
#include "platform/Console.h"
#include "platform/Dialogs.h"
#include "support/TextUtil.h"

// The mutex guards both fields between the handler and the readers MessageBoxes and LastFileError.
struct SetupConsole::Boxes {
    std::mutex lock;
    std::vector<std::wstring> shown;
    std::wstring fileError;  // of the last box that named a system error
};

namespace {

// The download's file boxes end in "get last err:<number>" (a Windows error number).
std::wstring FileErrorOf(const std::wstring& text) {
    const std::wstring marker = L"get last err:";
    // rfind takes the last marker. stoul reads the digits after it: "...get last err:206" gives
    // 206. Missing digits or a value out of range throw, and the result is then empty.
    const size_t at = text.rfind(marker);
    if (at == std::wstring::npos) return L"";
    try {
        return Utf8ToWide(SystemErrorText(static_cast<uint32_t>(std::stoul(text.substr(at + marker.size())))));
    } catch (const std::exception&) {
        return L"";
    }
}

platform::StandardStream HumanStream(bool json) {
    // With --json, standard output carries the JSON object alone, so the reader's text moves to
    // standard error.
    return json ? platform::StandardStream::Error : platform::StandardStream::Output;
}

}  // namespace

SetupConsole::SetupConsole(bool json, bool quiet) : json_(json), boxes_(std::make_shared<Boxes>()) {
    platform::SeparateStandardOutput();
    const platform::StandardStream human = HumanStream(json);
    // The redrawn bar is used only when neither --quiet nor a redirected stream forbids it; the
    // width is read from the same stream.
    const bool terminal = !quiet && platform::IsTerminal(human);
    progress_ = std::make_unique<ProgressPrinter>([this](std::string_view text) { WriteHuman(text); }, terminal,
                                                  platform::TerminalColumns(human));
    std::shared_ptr<Boxes> boxes = boxes_;
    platform::SetMessageBoxHandler([boxes](const platform::MessageBoxRequest& box) {
        const std::wstring line = box.caption + L": " + box.text;
        const std::wstring fileError = FileErrorOf(box.text);
        {
            std::lock_guard<std::mutex> guard(boxes->lock);
            boxes->shown.push_back(line);
            // fileError is only overwritten by a box that names an error, so a later box without a
            // number keeps the earlier one.
            if (!fileError.empty()) boxes->fileError = fileError;
        }
        // The installer's text as it stands, its number in words after it.
        const std::wstring shown = fileError.empty() ? line : line + L" (" + fileError + L")";
        platform::WriteConsoleText(platform::StandardStream::Error, WideToUtf8(shown) + "\n");
        // A box whose only button is OK is answered OK; any other button set gets Cancel.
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

std::wstring SetupConsole::LastFileError() const {
    std::lock_guard<std::mutex> guard(boxes_->lock);
    return boxes_->fileError;
}
