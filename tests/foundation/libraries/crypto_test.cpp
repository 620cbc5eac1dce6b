/*
 * Checks hashing, message authentication, signature verification and constant-time comparison
 * against known values and slightly altered input. Results that can fail come back as optionals or
 * booleans, so the tests assert them before reading the digest. The last test checks that the
 * library behind these calls is mapped on first use.
 */
#include "foundation/libraries/crypto.h"

#include "support/platform/ed25519_test_vector.h"
#include "support/platform/loaded_libraries.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::kEd25519PublicKey;
using test_support::kEd25519Signature;

TEST(Crypto, DigestsMatchTheirPublishedValues) {
    Sha256 whole;
    ASSERT_TRUE(whole.update(bytesOf("abc")));
    const std::optional<Sha256Digest> abc = whole.finish();
    ASSERT_TRUE(abc);
    EXPECT_EQ(lowercaseHex(*abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(whole.finish()) << "a digest ends once it is taken";

    Sha256 pieces;
    // Splitting the input must not change the digest, and an empty piece must count as a
    // successful update that adds nothing.
    for (const std::string_view piece : {"a", "", "bc"}) {
        ASSERT_TRUE(pieces.update(bytesOf(piece)));
    }
    EXPECT_EQ(pieces.finish(), abc);

    // RFC 4231, test case 2.
    const std::optional<Sha256Digest> mac = hmacSha256(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"));
    ASSERT_TRUE(mac);
    EXPECT_EQ(lowercaseHex(*mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, AnEd25519SignatureVerifiesOnlyWhenWhole) {
    const std::vector<std::uint8_t> message{0x72};
    EXPECT_TRUE(verifyEd25519(kEd25519PublicKey, message, kEd25519Signature));
    std::vector<std::uint8_t> bad = kEd25519Signature;
    // One flipped bit in an otherwise valid signature is the smallest change that has to be
    // noticed; the length stays right, unlike in the truncated case below.
    bad[10] ^= 0x01;
    EXPECT_FALSE(verifyEd25519(kEd25519PublicKey, message, bad));
    const std::vector<std::uint8_t> truncated(kEd25519Signature.begin(), kEd25519Signature.end() - 1);
    EXPECT_FALSE(verifyEd25519(kEd25519PublicKey, message, truncated));
    EXPECT_FALSE(verifyEd25519(kEd25519PublicKey, std::vector<std::uint8_t>{0x73}, kEd25519Signature))
        << "another message";
    EXPECT_FALSE(verifyEd25519({}, message, kEd25519Signature)) << "no key";
}

TEST(Crypto, ConstantTimeEqualityIsEquality) {
    struct Case {
        std::string_view first;
        std::string_view second;
        bool equal;
    };
    // The unequal rows differ in the last byte, in the first byte, or only in length, so neither a
    // comparison that stops early nor one that checks just the common prefix would pass.
    for (const Case& row : {Case{"", "", true}, Case{"abc", "abc", true}, Case{"abc", "abd", false},
                            Case{"abc", "ab", false}, Case{"", "a", false}, Case{"xbc", "abc", false}}) {
        SCOPED_TRACE(std::string(row.first) + " / " + std::string(row.second));
        EXPECT_EQ(constantTimeEquals(row.first, row.second), row.equal);
    }
}

// A process that checks nothing never maps the library: run in a fresh process of its own, since
// the other tests of this one load it.
TEST(Crypto, TheLibraryIsLoadedOnlyWhenFirstUsed) {
    // The threadsafe style runs the test binary again for the statement below. A plain fork would
    // inherit a library that earlier tests had already mapped.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Constructing a Sha256 is enough to load the library, without any update. The child reports
    // through its exit code, which is 0 only when the library was absent before and present after.
    EXPECT_EXIT(
        {
            const bool loadedBefore = test_support::libraryIsLoaded(kCryptoLibrary);
            Sha256 digest;
            const bool loadedAfter = test_support::libraryIsLoaded(kCryptoLibrary);
            std::exit(!loadedBefore && loadedAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zelmar
