/*
 * Builds 7z archives in two ways. One runs the 7zz tool through a shell, with every path passed
 * through ShellQuote. The other writes entries one at a time through libarchive's write API, so
 * names the tool would refuse can be stored. Both report only success or failure.
 */
#include "Archives.h"

#include "platform/detail/LibArchive.h"

#include <cstdlib>
#include <filesystem>

namespace testing_support {

// Wraps text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

bool MakeArchiveWith7zz(const std::string& archive, const std::string& workDir,
                        const std::string& switches, const std::vector<std::string>& inputs) {
    // The tool appends ".7z" to a name without it, so the archive is made under that name.
    const std::string made = archive + ".7z";
    std::error_code ec;
    // Errors are ignored here: a missing parent directory or a stale archive shows up later as a
    // failed 7zz run.
    std::filesystem::create_directories(std::filesystem::path(archive).parent_path(), ec);
    std::filesystem::remove(made, ec);
    // -bso0 and -bsp0 silence the tool's normal output and progress; switches are inserted
    // unquoted, so one string may hold several options.
    std::string command = "cd " + ShellQuote(workDir) + " && 7zz a -bso0 -bsp0 " + switches +
                          " " + ShellQuote(made);
    for (const std::string& input : inputs) command += " " + ShellQuote(input);
    if (std::system(command.c_str()) != 0) return false;
    // Moves the result to the requested name, so the caller finds exactly archive even when that
    // name lacks the .7z suffix.
    std::filesystem::rename(made, archive, ec);
    return !ec;
}

// Entries are written in order, and the loop stops after the first failure.
bool WriteCraftedArchive(const std::string& archive, const std::vector<CraftedItem>& items) {
    struct archive* a = archive_write_new();
    bool ok = archive_write_set_format_7zip(a) == ARCHIVE_OK &&
              archive_write_open_filename(a, archive.c_str()) == ARCHIVE_OK;
    for (const CraftedItem& item : items) {
        if (!ok) break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.name.c_str());
        archive_entry_set_filetype(entry, item.directory ? AE_IFDIR : AE_IFREG);
        // Directories get mode 0755 and files 0644.
        archive_entry_set_perm(entry, item.directory ? 0755 : 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        ok = archive_write_header(a, entry) == ARCHIVE_OK;
        // Empty content needs no data call; a write shorter than the content counts as failure.
        if (ok && !item.content.empty()) {
            ok = archive_write_data(a, item.content.data(), item.content.size()) ==
                 static_cast<la_ssize_t>(item.content.size());
        }
        archive_entry_free(entry);
    }
    // The close runs even after an earlier failure, and a failed close alone also makes the result
    // false.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

}  // namespace testing_support
