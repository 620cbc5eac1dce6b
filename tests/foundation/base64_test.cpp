/*
 * Checks Base64 encoding and strict decoding: known vectors in both directions, a round trip over
 * all byte values, and malformed texts that must fail with an exact error kind and offset.
 */
#include "foundation/base64.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(bytesFromString(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded).value(), bytesFromString(plain)) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    Bytes all;
    // The counter is an int because a std::uint8_t would wrap to 0 after 255 and never end the
    // loop.
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<std::uint8_t>(i));
    }
    const std::string text = base64Encode(all);
    // Finding both + and / shows that the standard alphabet is in use; the URL-safe - and _ are
    // rejected below.
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(base64Decode(text).value(), all);
}

struct BadText {
    std::string_view text;
    Base64Error::Kind kind;
    // Byte offset of the first offending character; for invalidLength it is the length of the
    // text.
    std::size_t position;
};

TEST(Base64, StrictDecodingRejectsWithPosition) {
    using Kind = Base64Error::Kind;
    // Length is judged before characters: the text with a newline has 9 bytes and reports
    // invalidLength at 9, not the newline at 4. The one with a space has 8 bytes, so its space is
    // reported at 4.
    const BadText cases[] = {
        {"Zg=", Kind::invalidLength, 3},        {"Zm9vY", Kind::invalidLength, 5},
        {"Zm9v\nYg==", Kind::invalidLength, 9}, {"Zm9v Yg=", Kind::invalidCharacter, 4},
        {"Zm-v", Kind::invalidCharacter, 2},    {"Zm_v", Kind::invalidCharacter, 2},
        {"Zm9!", Kind::invalidCharacter, 3},    {"Z===", Kind::invalidPadding, 1},
        {"====", Kind::invalidPadding, 0},      {"Zg==Zm8=", Kind::invalidPadding, 2},
        {"Zm=v", Kind::invalidPadding, 2},      {"Zm9vYgA\xC3", Kind::invalidCharacter, 7},
    };
    for (const auto& bad : cases) {
        const auto decoded = base64Decode(bad.text);
        ASSERT_FALSE(decoded) << bad.text;
        EXPECT_EQ(decoded.error(), (Base64Error{bad.kind, bad.position})) << bad.text;
        EXPECT_FALSE(decoded.error().description().empty());
    }
}

} // namespace
} // namespace zelmar
