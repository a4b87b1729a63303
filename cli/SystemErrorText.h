#pragma once
// A system error number (Windows numbering, as platform::LastError gives it) in plain words
// for a person: "the path is too long", "access is denied", ...
#include <cstdint>
#include <string>

std::string SystemErrorText(uint32_t error);
