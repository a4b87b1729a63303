#pragma once
// Unpacking the client package (a 7z archive) into the install directory.
//
// Standard output carries the decoder's banner, "Extracting <name>" per item ("/" after a
// directory), and a closing "\nEverything is Ok\n", or "\nERROR: <text>\n" / "\nERROR #<n>\n".
// Result codes of the decoder's error space: 2 memory, 3 CRC, 4 unsupported method,
// 11 a file operation of the front; other damage gives its own number.
#include <functional>

// Called before item i of n (counted from 0) with i * 100 / n; never for an empty archive.
using ExtractProgress = std::function<void(unsigned percent)>;
// Called at the same moments with i and n themselves (a front end that counts items).
using ExtractItemProgress = std::function<void(unsigned item, unsigned count)>;

// archive: the package path (wide, any length); nullptr counts as absent.
// outDir: the existing directory to unpack into (wide, any length, with or without the
// trailing backslash); nullptr unpacks relative to the current directory.
// Returns 0 on success, 1 on failure (items before the failing one stay on disk, the
// failing item's target is left exactly as it was), -1 when the archive path is absent or
// the output directory does not exist (nothing written).
// Each file item is written beside its target under a temporary name and replaces the
// target only when whole; a read-only target is replaced too, and the item's own
// attributes are set afterwards.
// Refused, before anything of the item is written: a name that is absolute, carries a
// drive letter or climbs with ".." (nothing is ever written outside the output directory),
// a name Windows cannot hold (device names, reserved or control characters, a trailing dot
// or space), and an item that would land on the archive itself.
int Extract7zArchive(const wchar_t* archive, const wchar_t* outDir, const ExtractProgress& progress);
int Extract7zArchive(const wchar_t* archive, const wchar_t* outDir, const ExtractProgress& progress,
                     const ExtractItemProgress& items);
