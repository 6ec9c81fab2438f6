#pragma once

// OpenSSL's DES-ECB from its legacy provider, without padding: the cipher a user
// would pick, the peer of this project's own.
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <cstddef>

namespace vesk::bench {

class OpenSslDesEcb {
public:
    explicit OpenSslDesEcb(const std::uint8_t key[8])
        : legacy_(OSSL_PROVIDER_load(nullptr, "legacy"))
        , base_(OSSL_PROVIDER_load(nullptr, "default"))
        , cipher_(EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr))
        , ctx_(EVP_CIPHER_CTX_new())
    {
        ready_ = legacy_ && cipher_ && ctx_ && EVP_EncryptInit_ex2(ctx_, cipher_, key, nullptr, nullptr);
        if (ready_)
            EVP_CIPHER_CTX_set_padding(ctx_, 0);
    }
    ~OpenSslDesEcb()
    {
        EVP_CIPHER_CTX_free(ctx_);
        EVP_CIPHER_free(cipher_);
        if (base_)
            OSSL_PROVIDER_unload(base_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
    }
    OpenSslDesEcb(const OpenSslDesEcb &) = delete;
    OpenSslDesEcb &operator=(const OpenSslDesEcb &) = delete;

    bool ready() const { return ready_; }
    // Enciphers `bytes` (a multiple of 8) in place.
    void encipher(std::uint8_t *data, std::size_t bytes)
    {
        int written = 0;
        EVP_EncryptUpdate(ctx_, data, &written, data, int(bytes));
    }

private:
    OSSL_PROVIDER *legacy_;
    OSSL_PROVIDER *base_;
    EVP_CIPHER *cipher_;
    EVP_CIPHER_CTX *ctx_;
    bool ready_ = false;
};

} // namespace vesk::bench
