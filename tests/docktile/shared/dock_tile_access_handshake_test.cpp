/*
 * Sends handshake frames through a real pipe and checks what the reader makes of them. One helper
 * builds a frame by hand, eight length bytes and then a body, so that the two can disagree; the
 * other writes a frame, closes the writing end and reads it back. The tests compare the encoder
 * with such a frame, match each refusal by its exact text, and read from a descriptor whose reads
 * fail.
 */
#include "docktile/shared/dock_tile_access_handshake.h"

#include "foundation/unique_fd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelmar {
namespace {

// What a worker reads from a pipe holding `bytes` and then closed.
Expected<std::string, DockTileFailure> readFrom(const Bytes& bytes) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    UniqueFd read(ends[0]);
    {
        // The inner scope closes the writing end before the read starts, so a frame cut short
        // meets the end of input instead of blocking. Nobody reads during the write, so the frame
        // must fit the pipe's buffer; the largest here is 8 + 4097 bytes.
        UniqueFd write(ends[1]);
        EXPECT_EQ(::write(write.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    return DockTileAccessHandshake::read(read.get());
}

Bytes withLength(std::uint64_t length, std::string_view body) {
    Bytes bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        // The highest byte goes first, and the cast keeps the low eight bits: 4097 becomes six
        // zero bytes, then 0x10 and 0x01.
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(DockTileAccessHandshakeTest, ATokenRoundTripsUpToTheLimit) {
    const std::string longest(4096, 't');
    auto read = readFrom(DockTileAccessHandshake::encode(longest));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, longest);
    // A round trip alone would also pass with a wrong layout that both sides share; this pins the
    // bytes.
    EXPECT_EQ(DockTileAccessHandshake::encode("ab"), withLength(2, "ab"));
}

TEST(DockTileAccessHandshakeTest, BadHandshakesFailWithTheirOwnText) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string failure;
    };
    // The NUL case gives its count of 3 because the literal alone would end at the NUL. 0xC3 opens
    // a two-byte UTF-8 sequence that 0x28 cannot continue.
    const std::vector<Case> cases{
        {"empty token", withLength(0, ""), "Invalid Dock tile access handshake length"},
        {"too long", withLength(4097, std::string(4097, 'x')), "Invalid Dock tile access handshake length"},
        {"NUL inside", withLength(3, std::string("a\0b", 3)), "Invalid Dock tile access handshake encoding"},
        {"not UTF-8", withLength(2, "\xC3\x28"), "Invalid Dock tile access handshake encoding"},
        {"short header", Bytes(5, 0), "The Dock tile input closed during its access handshake"},
        {"short token", withLength(10, "abc"), "The Dock tile input closed during its access handshake"},
    };
    for (const Case& c : cases) {
        auto read = readFrom(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().description, c.failure) << c.name;
    }
}

TEST(DockTileAccessHandshakeTest, AReadErrorIsReportedWithItsCauseNotAsAnEndOfInput) {
    // A folder opens for reading, and every read of it fails.
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.isValid());
    const auto read = DockTileAccessHandshake::read(folder.get());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().description,
              "Could not read the Dock tile access handshake: " + std::string(std::strerror(EISDIR)));
}

} // namespace
} // namespace zelmar
