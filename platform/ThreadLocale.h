#pragma once
// Libraries that turn names into wide text through the C locale (the archive reader with
// the item names of a 7z package) need a locale that carries every character. This object
// gives the calling thread a UTF-8 character locale for its lifetime; the process-wide
// locale is never touched. Windows: nothing to do, names stay UTF-16 there.
namespace platform {

class ScopedUtf8ThreadLocale {
public:
    ScopedUtf8ThreadLocale();
    ~ScopedUtf8ThreadLocale();
    ScopedUtf8ThreadLocale(const ScopedUtf8ThreadLocale&) = delete;
    ScopedUtf8ThreadLocale& operator=(const ScopedUtf8ThreadLocale&) = delete;

private:
    void* locale_ = nullptr;
    void* previous_ = nullptr;
};

}  // namespace platform
