#pragma once

// Ed25519 signatures by the secret key of RFC 8032's second test vector, whose public key is
// kEd25519PublicKey: for tests of signed update archives whose bytes a test makes. libcrypto is
// loaded on the first signature, as the program loads it, so that tests of its loading on first use
// still see it unloaded.

#include "support/platform/ed25519_test_vector.h"

#include "foundation/libraries/library_loading.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace zelmar::test_support {

inline const std::vector<std::uint8_t> kEd25519SecretKey =
    bytesFromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");

// clang-format off
#define ZELMAR_SIGNING_FUNCTIONS(each) \
    each(EVP_MD_CTX_new) \
    each(EVP_MD_CTX_free) \
    each(EVP_PKEY_new_raw_private_key) \
    each(EVP_PKEY_free) \
    each(EVP_DigestSignInit) \
    each(EVP_DigestSign)
// clang-format on

struct SigningLibrary {
    ZELMAR_SIGNING_FUNCTIONS(ZELMAR_LIBRARY_FUNCTION_MEMBER)
};

#define ZELMAR_SIGNING_ENTRY(name) ZELMAR_LIBRARY_FUNCTION_ENTRY(SigningLibrary, name)
inline const SigningLibrary& signingLibrary() {
    static const std::optional<SigningLibrary> loaded =
        loadLibraryFunctions<SigningLibrary>("libcrypto.so.3", {ZELMAR_SIGNING_FUNCTIONS(ZELMAR_SIGNING_ENTRY)});
    if (!loaded) {
        throw std::runtime_error("libcrypto.so.3 could not be loaded");
    }
    return *loaded;
}
#undef ZELMAR_SIGNING_ENTRY
#undef ZELMAR_SIGNING_FUNCTIONS

// The 64-byte signature of `message` under the test vector's key.
inline std::vector<std::uint8_t> signedByTestKey(std::span<const std::uint8_t> message) {
    const SigningLibrary& crypto = signingLibrary();
    const std::unique_ptr<EVP_PKEY, decltype(crypto.EVP_PKEY_free)> key(
        crypto.EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kEd25519SecretKey.data(),
                                            kEd25519SecretKey.size()),
        crypto.EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(crypto.EVP_MD_CTX_free)> context(crypto.EVP_MD_CTX_new(),
                                                                                crypto.EVP_MD_CTX_free);
    std::vector<std::uint8_t> signature(64);
    std::size_t size = signature.size();
    if (!key || !context || crypto.EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        crypto.EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        size != signature.size()) {
        throw std::runtime_error("the test key could not sign");
    }
    return signature;
}

} // namespace zelmar::test_support
