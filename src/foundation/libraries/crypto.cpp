#include "foundation/libraries/crypto.h"

#include "foundation/libraries/library_loading.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace zelmar {

namespace {

// clang-format off
#define ZELMAR_CRYPTO_FUNCTIONS(each) \
    each(EVP_MD_CTX_new) \
    each(EVP_MD_CTX_free) \
    each(EVP_sha256) \
    each(EVP_DigestInit_ex) \
    each(EVP_DigestUpdate) \
    each(EVP_DigestFinal_ex) \
    each(EVP_PKEY_new_raw_public_key) \
    each(EVP_PKEY_free) \
    each(EVP_DigestVerifyInit) \
    each(EVP_DigestVerify) \
    each(HMAC)
// clang-format on

struct Library {
    ZELMAR_CRYPTO_FUNCTIONS(ZELMAR_LIBRARY_FUNCTION_MEMBER)
};

#define ZELMAR_CRYPTO_ENTRY(name) ZELMAR_LIBRARY_FUNCTION_ENTRY(Library, name)

const Library* library() {
    static const std::optional<Library> loaded =
        loadLibraryFunctions<Library>(kCryptoLibrary, {ZELMAR_CRYPTO_FUNCTIONS(ZELMAR_CRYPTO_ENTRY)});
    return loaded ? &*loaded : nullptr;
}
#undef ZELMAR_CRYPTO_ENTRY
#undef ZELMAR_CRYPTO_FUNCTIONS

} // namespace

Sha256::Sha256() {
    const Library* crypto = library();
    EVP_MD_CTX* context = crypto ? crypto->EVP_MD_CTX_new() : nullptr;
    context_ = context;
    failed_ = !context || crypto->EVP_DigestInit_ex(context, crypto->EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() {
    if (context_) {
        library()->EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
    }
}

bool Sha256::update(std::span<const std::uint8_t> bytes) {
    failed_ =
        failed_ || library()->EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size()) != 1;
    return !failed_;
}

std::optional<Sha256Digest> Sha256::finish() {
    Sha256Digest digest{};
    unsigned int size = 0;
    if (failed_ || library()->EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &size) != 1 ||
        size != digest.size()) {
        failed_ = true;
        return std::nullopt;
    }
    failed_ = true;
    return digest;
}

std::optional<Sha256Digest> hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    const Library* crypto = library();
    Sha256Digest mac{};
    unsigned int size = 0;
    if (!crypto ||
        !crypto->HMAC(crypto->EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
                      mac.data(), &size) ||
        size != mac.size()) {
        return std::nullopt;
    }
    return mac;
}

bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature) {
    const Library* crypto = library();
    if (!crypto || publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(crypto->EVP_PKEY_free)> key(
        crypto->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        crypto->EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(crypto->EVP_MD_CTX_free)> context(crypto->EVP_MD_CTX_new(),
                                                                                 crypto->EVP_MD_CTX_free);
    if (!key || !context || crypto->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return crypto->EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                                    message.size()) == 1;
}

bool constantTimeEquals(std::string_view first, std::string_view second) {
    if (first.size() != second.size()) {
        return false;
    }
    // Volatile, so the compiler cannot stop at the first difference.
    volatile unsigned char difference = 0;
    for (std::size_t index = 0; index < first.size(); ++index) {
        difference = difference | static_cast<unsigned char>(first[index] ^ second[index]);
    }
    return difference == 0;
}

std::string lowercaseHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xf]);
    }
    return hex;
}

} // namespace zelmar
