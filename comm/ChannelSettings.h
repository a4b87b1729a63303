#pragma once
// The two channel files the installer carries: dat.ini (plain settings, section
// [Installer]) and NetLink.dat (the channel identity, enciphered).
#include <string>

// The key every NetLink.dat is enciphered under.
inline constexpr char kChannelKey[] = "tokavi47";

// Value of key in section "Installer" of the settings file, or empty text. Section and key
// match in any letter case, blanks around the value are dropped, 4095 characters at most.
std::wstring ReadInstallerSetting(const std::wstring& path, const std::wstring& key);

// Deciphers the file at in (narrow path in code page 936) under the first 8 bytes of key
// into the file at out. 1: done; -1: out cannot be created; -3: in cannot be opened.
// Only whole 8-byte blocks are deciphered; a trailing partial block is dropped.
int DecipherFile(const std::string& in, const char* key, const std::string& out);
