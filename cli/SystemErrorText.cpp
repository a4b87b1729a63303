/*
 * Turns a system error number into a short phrase for a person: one phrase for each number the
 * switch lists, and a numbered fallback for the rest.
 */
#include "cli/SystemErrorText.h"

#include "support/TextUtil.h"

std::string SystemErrorText(uint32_t error) {
    switch (error) {
        case 2: return "the file is not there";
        case 3: return "a folder of the path is missing, or a part of it is a file";
        case 5: return "access is denied";
        case 32: return "another program holds the file";
        case 80:
        case 183: return "it exists already";
        case 112: return "the disk is full";
        case 123: return "the file system does not accept the name";
        case 145: return "the folder is not empty";
        case 206: return "the path is too long for the file system";
        case 267: return "a part of the path is a file, not a folder";
        // An unlisted number stays visible, e.g. 1392 gives "system error 1392".
        default: return FormatA("system error %u", static_cast<unsigned>(error));
    }
}
