#pragma once
// Room for the extraction, judged before any file of the install directory is touched:
// the unpacked size from the archive's own header (its items are not decoded), less what
// the files it replaces already take, plus the largest replaced item (written beside its
// old copy before it takes its place), against the free space of the directory's drive.
#include <cstdint>
#include <string>

// The bytes the extraction into installDir will take on its drive. false when the
// archive's header cannot be read.
bool ExtractionNeeds(const std::wstring& archive, const std::wstring& installDir, uint64_t* bytes);

// false when the extraction would not fit, with a log line naming both figures. An
// unreadable header or drive counts as fitting: the extraction then reports the failure.
bool ExtractionFits(const std::wstring& archive, const std::wstring& installDir);
