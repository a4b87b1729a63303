#pragma once
// The MD5 message digest (RFC 1321): initialise, update with bytes, finalise into 16 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

class MD5_CTX {
public:
    MD5_CTX();  // initialised
    virtual ~MD5_CTX();
    MD5_CTX(const MD5_CTX&) = delete;
    MD5_CTX& operator=(const MD5_CTX&) = delete;

    void Init();  // back to the standard chaining values
    void Update(const void* data, size_t size);
    // The digest of everything given since Init; the context must be initialised again
    // before further use. false when the digest is not available.
    bool Final(uint8_t digest[16]);

private:
    evp_md_ctx_st* ctx_ = nullptr;
    bool ready_ = false;
};

// 32 upper-case hexadecimal digits of the MD5 digest of text; empty on failure.
std::string Md5HexUpper(const std::string& text);
