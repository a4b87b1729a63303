#pragma once
// Real 7z archives for the tests: made by the 7-Zip tool from files on disk, or written
// item by item with the archive library (for names the tool would never store).
#include <string>
#include <vector>

namespace testing_support {

// Runs "7zz a <switches> <archive> <inputs...>" in workDir; true when the tool succeeded.
bool MakeArchiveWith7zz(const std::string& archive, const std::string& workDir,
                        const std::string& switches, const std::vector<std::string>& inputs);

struct CraftedItem {
    std::string name;  // stored exactly like this, UTF-8
    std::string content;
    bool directory = false;
};
// A 7z archive holding exactly these items (none: an archive of zero items).
bool WriteCraftedArchive(const std::string& archive, const std::vector<CraftedItem>& items);

// Single quotes for a POSIX shell.
std::string ShellQuote(const std::string& text);

}  // namespace testing_support
