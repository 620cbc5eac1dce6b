#include "docktile/shared/dock_tile_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

const ContinuousInstant kStart{std::chrono::seconds(100)};

Bytes header(std::uint64_t length) {
    Bytes bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    return bytes;
}

Bytes imageFrame(std::uint8_t fill) {
    Bytes bytes = header(kDockTilePayloadSize);
    bytes.resize(bytes.size() + kDockTilePayloadSize, fill);
    bytes[8] = static_cast<std::uint8_t>(fill + 1);
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// Feeds `stream` in chunks of `chunk` bytes at one instant; the updates, or the failure text.
Expected<std::vector<DockTileIconUpdate>, DockTileFailure> feed(DockTileFrameDecoder& decoder, const Bytes& stream,
                                                                std::size_t chunk, ContinuousInstant now = kStart) {
    std::vector<DockTileIconUpdate> all;
    for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
        const std::size_t size = std::min(chunk, stream.size() - offset);
        auto updates = decoder.decode(std::span(stream.data() + offset, size), now);
        if (!updates) {
            return unexpected(updates.error());
        }
        all.insert(all.end(), updates->begin(), updates->end());
    }
    return all;
}

TEST(DockTileFrameDecoderTest, AnImageArrivesWholeHoweverItIsCut) {
    const Bytes frame = imageFrame(7);
    DockTileFrameDecoder whole;
    auto once = whole.decode(std::span(frame.data(), 8), kStart);
    ASSERT_TRUE(once && once->empty());
    std::vector<DockTileIconUpdate> expected{DockTileIconUpdate::image(Bytes(frame.begin() + 8, frame.end()))};
    for (std::size_t chunk : {std::size_t{3}, std::size_t{5}, std::size_t{4096}, kDockTileReadChunkLimit}) {
        DockTileFrameDecoder decoder;
        auto updates = feed(decoder, frame, chunk);
        ASSERT_TRUE(updates) << chunk;
        EXPECT_EQ(*updates, expected) << chunk;
        EXPECT_TRUE(decoder.finish());
    }
}

TEST(DockTileFrameDecoderTest, APayloadsLastBytesAndAnEmptyFrameInOneChunkGiveBothInOrder) {
    const Bytes frame = imageFrame(1);
    DockTileFrameDecoder decoder;
    auto first = feed(decoder, Bytes(frame.begin(), frame.end() - 100), kDockTileReadChunkLimit);
    ASSERT_TRUE(first && first->empty());
    const Bytes tail = concat({Bytes(frame.end() - 100, frame.end()), header(0)});
    auto updates = decoder.decode(tail, kStart);
    ASSERT_TRUE(updates);
    ASSERT_EQ(updates->size(), 2u);
    EXPECT_TRUE((*updates)[0].isImage());
    EXPECT_EQ((*updates)[1], DockTileIconUpdate::noCustomImage());
}

TEST(DockTileFrameDecoderTest, ANinthFrameInOneBurstFailsTheWholeChunk) {
    Bytes nine;
    for (int index = 0; index < 9; ++index) {
        nine = concat({nine, header(0)});
    }
    DockTileFrameDecoder decoder;
    auto updates = decoder.decode(nine, kStart);
    ASSERT_FALSE(updates);
    EXPECT_EQ(updates.error().description, "The Dock tile renderer exceeded its update rate limit");

    DockTileFrameDecoder eight;
    auto accepted = eight.decode(Bytes(nine.begin(), nine.end() - 8), kStart);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->size(), 8u);
    EXPECT_EQ(eight.credits(), 0.0);
}

TEST(DockTileFrameDecoderTest, CreditsRefillAtFourASecondUpToEight) {
    struct Case {
        std::chrono::milliseconds after;
        bool passes;
        double creditsLeft;
    };
    for (const Case& c : {Case{200ms, false, 0.8}, Case{250ms, true, 0.0}, Case{5000ms, true, 7.0}}) {
        DockTileFrameDecoder decoder;
        Bytes eight;
        for (int index = 0; index < 8; ++index) {
            eight = concat({eight, header(0)});
        }
        ASSERT_TRUE(decoder.decode(eight, kStart));
        auto next = decoder.decode(header(0), kStart + c.after);
        EXPECT_EQ(next.has_value(), c.passes) << c.after.count();
        EXPECT_NEAR(decoder.credits(), c.creditsLeft, 1e-9) << c.after.count();
    }
}

TEST(DockTileFrameDecoderTest, AClockGoingBackwardsGivesNoCredit) {
    DockTileFrameDecoder decoder;
    for (int index = 0; index < 8; ++index) {
        ASSERT_TRUE(decoder.decode(header(0), kStart));
    }
    EXPECT_FALSE(decoder.decode(header(0), kStart - 10s));
}

TEST(DockTileFrameDecoderTest, ALengthOtherThanTheTwoAllowedFailsWithItsValue) {
    for (const std::uint64_t length : {std::uint64_t{1048577}, std::uint64_t{1} << 63, std::uint64_t{1}}) {
        DockTileFrameDecoder decoder;
        auto updates = decoder.decode(header(length), kStart);
        ASSERT_FALSE(updates);
        EXPECT_EQ(updates.error().description, "Invalid Dock tile frame length: " + std::to_string(length));
    }
}

TEST(DockTileFrameDecoderTest, TheStreamMayEndOnlyBetweenFrames) {
    struct Case {
        std::string name;
        Bytes stream;
        bool finishes;
    };
    const Bytes frame = imageFrame(3);
    const std::vector<Case> cases{
        {"empty", {}, true},
        {"one empty frame", header(0), true},
        {"five header bytes", Bytes(5, 0), false},
        {"inside a payload", Bytes(frame.begin(), frame.begin() + 1048583), false},
        {"a whole image", frame, true},
    };
    for (const Case& c : cases) {
        DockTileFrameDecoder decoder;
        ASSERT_TRUE(feed(decoder, c.stream, kDockTileReadChunkLimit)) << c.name;
        auto finished = decoder.finish();
        EXPECT_EQ(finished.has_value(), c.finishes) << c.name;
        if (!c.finishes) {
            EXPECT_EQ(finished.error().description, "The Dock tile renderer closed an incomplete frame");
        }
    }
}

TEST(DockTileFrameDecoderTest, AChunkOverTheLimitIsRefusedAndChangesNothing) {
    DockTileFrameDecoder decoder;
    Bytes limit(kDockTileReadChunkLimit, 0);
    limit[7] = 0;
    const Bytes over(kDockTileReadChunkLimit + 1, 0);
    auto refused = decoder.decode(over, kStart);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description, "Dock tile read exceeded the 64 KiB chunk limit");
    EXPECT_EQ(decoder.credits(), 8.0);
    EXPECT_TRUE(decoder.finish());
    // 65,536 zero bytes are 8,192 empty frames: accepted as a chunk, refused by the rate limit.
    auto accepted = decoder.decode(limit, kStart);
    ASSERT_FALSE(accepted);
    EXPECT_EQ(accepted.error().description, "The Dock tile renderer exceeded its update rate limit");
}

TEST(DockTileIconUpdateTest, EqualityComparesKindsAndEveryByte) {
    Bytes pixels(kDockTilePayloadSize, 9);
    Bytes other = pixels;
    other.back() = 10;
    EXPECT_EQ(DockTileIconUpdate::noCustomImage(), DockTileIconUpdate::noCustomImage());
    EXPECT_NE(DockTileIconUpdate::noCustomImage(), DockTileIconUpdate::image(pixels));
    EXPECT_EQ(DockTileIconUpdate::image(pixels), DockTileIconUpdate::image(pixels));
    EXPECT_NE(DockTileIconUpdate::image(pixels), DockTileIconUpdate::image(other));
}

} // namespace
} // namespace zelmar
