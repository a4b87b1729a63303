/*
 * Computes MD5 through OpenSSL's EVP interface. ready_ records whether the context is still
 * usable, so any failed step turns later updates into no-ops and makes Final return false.
 */
#include "comm/Md5.h"

#include <openssl/evp.h>

#include "support/TextUtil.h"

MD5_CTX::MD5_CTX() : ctx_(EVP_MD_CTX_new()) { Init(); }

MD5_CTX::~MD5_CTX() { EVP_MD_CTX_free(ctx_); }

void MD5_CTX::Init() {
    ready_ = ctx_ != nullptr && EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr) == 1;
}

void MD5_CTX::Update(const void* data, size_t size) {
    // A zero-length update is skipped and leaves ready_ unchanged.
    if (ready_ && size != 0) ready_ = EVP_DigestUpdate(ctx_, data, size) == 1;
}

bool MD5_CTX::Final(uint8_t digest[16]) {
    unsigned int length = 0;
    const bool ok = ready_ && EVP_DigestFinal_ex(ctx_, digest, &length) == 1 && length == 16;
    // Cleared even on success, so a second Final without Init returns false.
    ready_ = false;
    return ok;
}

std::string Md5HexUpper(const std::string& text) {
    MD5_CTX md5;
    md5.Update(text.data(), text.size());
    uint8_t digest[16];
    if (!md5.Final(digest)) return {};
    std::string hex;
    for (uint8_t b : digest) hex += FormatA("%02X", b);
    return hex;
}
