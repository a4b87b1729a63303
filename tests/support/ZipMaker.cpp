/*
 * MakeZip writes a zip into a fixed memory buffer through libarchive; RegisterTestResource keeps
 * resource bytes alive in static storage and hands the platform table pointers into them.
 */
#include "ZipMaker.h"

#include "platform/detail/LibArchive.h"

#include <deque>
#include <mutex>
#include <stdexcept>

#include "platform/Resources.h"

namespace testing_support {

std::string MakeZip(const ZipFiles& files) {
    std::vector<char> buffer(1 << 20);
    // archive_write_open_memory can't grow the buffer, so it is sized up front: one file of 10000
    // bytes gives 1048576 + 21024 bytes.
    for (const auto& f : files) buffer.resize(buffer.size() + f.second.size() * 2 + 1024);
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error("zip: open failed");
    for (const auto& [name, bytes] : files) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_write_header(a, e);
        archive_write_data(a, bytes.data(), bytes.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    // used was filled by libarchive with the bytes actually written.
    return std::string(buffer.data(), used);
}

void RegisterTestResource(const std::wstring& type, int id, std::string bytes) {
    static std::mutex lock;
    // Deques, because push_back never moves existing elements, so the pointers handed out for
    // earlier resources stay valid; the mutex serialises concurrent registrations.
    static std::deque<std::string> datas;
    static std::deque<std::wstring> types;
    static std::deque<platform::ResourceEntry> entries;
    std::lock_guard<std::mutex> guard(lock);
    datas.push_back(std::move(bytes));
    types.push_back(type);
    entries.push_back(platform::ResourceEntry{types.back().c_str(), id,
                                              reinterpret_cast<const unsigned char*>(datas.back().data()),
                                              datas.back().size()});
    platform::RegisterModuleResources(&entries.back(), 1);
}

}  // namespace testing_support
