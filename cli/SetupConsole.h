#pragma once
// Where orvane-setup's text goes. What a person reads goes to standard output, or to
// standard error with --json (standard output then carries the JSON object alone).
// Failures always go to standard error. Message boxes the shared code shows become lines
// "caption: text" on standard error and are answered without a person: OK where that is
// the only button, Cancel where there is a choice (nothing is opened unattended).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ProgressPrinter.h"

class SetupConsole {
public:
    // Takes over standard output (see platform::SeparateStandardOutput) and the message
    // box handler for the life of the object.
    SetupConsole(bool json, bool quiet);
    ~SetupConsole();
    SetupConsole(const SetupConsole&) = delete;
    SetupConsole& operator=(const SetupConsole&) = delete;

    void Say(const std::string& line);        // a line for the reader (UTF-8)
    void Say(const std::wstring& line);
    void Failure(const std::wstring& caption, const std::wstring& text);  // "caption: text"
    void Json(const std::string& text);       // the --json object, on standard output

    ProgressPrinter& Progress() { return *progress_; }
    // Boxes shown since the start, as "caption: text".
    std::vector<std::wstring> MessageBoxes() const;
    // The system error of the last box that named one ("get last err:206"), in plain
    // words; empty when none did.
    std::wstring LastFileError() const;

private:
    void WriteHuman(std::string_view text);
    void WriteError(std::string_view text);

    bool json_;
    std::unique_ptr<ProgressPrinter> progress_;
    struct Boxes;
    std::shared_ptr<Boxes> boxes_;
};
