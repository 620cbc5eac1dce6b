/*
 * Checks how prepared captures are stored in window records and how trimming drops stored images
 * again. The tests share one set of records and one memory: add creates a record, prepared
 * compares a picture with the thumbnail that record holds at that moment, and apply stores the
 * result and reports an outcome. Because preparing reads what an earlier apply stored, the order
 * of these calls decides whether a picture counts as changed. Trimming goes over all records and
 * lets the images used longest ago go first.
 */
#include "minimize/engine/images/zelmar_vek_minimization_image_memory.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

using Images = ZelmarVekMinimizationImages;
using Memory = ZelmarVekMinimizationImageMemory;

// Points and pixels are equal here, so a picture of 800 by 600 has exactly that many pixels and
// the sizes expected below follow from it directly.
Image picture(int width, int height, PremultipliedPixel color = {200, 100, 50, 255}) {
    const Size size{static_cast<double>(width), static_cast<double>(height)};
    return Image(size, {ImageRepresentation::filled(width, height, color).value()});
}

// The identity carries a new random UUID on each call, so tests must keep the returned value and
// not build it a second time from the same number.
ZelmarVekMinimizedWindowID windowNumbered(std::uint32_t number) {
    return {500, std::nullopt, number, Uuid::random()};
}

class ImageMemoryTest : public ::testing::Test {
protected:
    ZelmarVekMinimizedWindowID add(std::uint32_t number) {
        const ZelmarVekMinimizedWindowID window = windowNumbered(number);
        // Indexing creates the record when it is absent. The descriptor's identity is filled in by
        // hand because no engine does it here.
        records[window].descriptor.id = window;
        return window;
    }
    Images::Prepared prepared(const Image& captured, const ZelmarVekMinimizedWindowID& window,
                              Images::Purpose purpose = Images::Purpose::thumbnail) {
        // The stored thumbnail is handed in so that prepare can recognise equal pixels. The lookup
        // throws for a window that was not added first.
        return Images::prepare(captured, purpose, records.at(window).images.thumbnailPixels(), std::nullopt);
    }
    std::uint64_t version(const ZelmarVekMinimizedWindowID& window) {
        return records.at(window).descriptor.imageVersion;
    }

    ZelmarVekMinimizedWindowRecords records;
    Memory memory;
};

TEST_F(ImageMemoryTest, AnUnchangedWindowKeepsItsThumbnailAndArtwork) {
    const ZelmarVekMinimizedWindowID window = add(7);
    // A reference, so the reads further down see what each apply has stored since.
    const Images& images = records.at(window).images;
    const Images::Prepared first = prepared(picture(800, 600), window);
    EXPECT_FALSE(first.matchingThumbnail);
    EXPECT_EQ(memory.apply(records, window, first, false, 1), Memory::Outcome::changed);
    // Identities are compared and not pixels: equal pixels in a new bitmap would pass a comparison
    // of contents although the stored picture had been replaced.
    const void* pixels = images.thumbnailPixels()->identity();
    const void* artwork = images.artwork()->identity();
    // The longer side is brought to 256: 800 × 0.32 = 256 and 600 × 0.32 = 192.
    EXPECT_EQ(images.artwork()->size(), (Size{256, 192}));

    const Images::Prepared second = prepared(picture(800, 600), window);
    ASSERT_TRUE(second.matchingThumbnail);
    EXPECT_EQ(second.matchingThumbnail->identity(), pixels);
    EXPECT_EQ(memory.apply(records, window, second, false, 2), Memory::Outcome::unchanged);
    EXPECT_EQ(images.thumbnailPixels()->identity(), pixels);
    EXPECT_EQ(images.artwork()->identity(), artwork);
}

TEST_F(ImageMemoryTest, AThumbnailCaptureWithoutPixelsChangesNothing) {
    const ZelmarVekMinimizedWindowID window = add(7);
    const Images& images = records.at(window).images;
    // Gives the record both a thumbnail and a flight image, so that the failed capture below has
    // something it could wrongly remove.
    memory.apply(records, window, prepared(picture(100, 50), window, Images::Purpose::animation), true, 1);
    const void* animation = images.animationImage()->identity();
    const void* pixels = images.thumbnailPixels()->identity();

    const LogCapture log;
    // A picture of zero size is still asked for as one pixel by one, which is the size the
    // expected log line names. The text passed last ends that line.
    const Images::Prepared empty = Images::prepare(Image::empty({0, 0}), Images::Purpose::thumbnail,
                                                   images.thumbnailPixels(), std::string("request=R, window=7"));
    EXPECT_FALSE(empty.thumbnail);
    EXPECT_EQ(memory.apply(records, window, empty, false, 2), Memory::Outcome::failed);
    EXPECT_EQ(images.thumbnailPixels()->identity(), pixels);
    EXPECT_EQ(images.animationImage()->identity(), animation);
    const std::vector<std::string> lines = log.messages("windows");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Allocating 1 × 1 thumbnail pixels failed, request=R, window=7");
}

TEST_F(ImageMemoryTest, OnlyAFlightsCaptureKeepsTheFullImage) {
    const ZelmarVekMinimizedWindowID window = add(7);
    const Image image = picture(640, 480);
    memory.apply(records, window, prepared(image, window, Images::Purpose::animation), false, 1);
    EXPECT_FALSE(records.at(window).images.animationImage()) << "a window not in flight keeps no flight image";
    // The same image and purpose as before: the flag that the window is in flight is the one
    // difference that makes apply keep it.
    memory.apply(records, window, prepared(image, window, Images::Purpose::animation), true, 2);
    ASSERT_TRUE(records.at(window).images.animationImage());
    EXPECT_TRUE(records.at(window).images.animationImage()->isSameImage(image));
}

// Palettes redraw a cell when its image version rises: only for pictures that really changed.
TEST_F(ImageMemoryTest, TheImageVersionRisesOnlyWhenAStoredPictureChanged) {
    const ZelmarVekMinimizedWindowID window = add(7);
    struct Step {
        const char* name;
        Images::Prepared prepared;
        bool keepsAnimation;
        Memory::Outcome outcome;
        std::uint64_t version;
    };
    const Image red = picture(300, 200, {255, 0, 0, 255});
    const Image blue = picture(300, 200, {0, 0, 255, 255});
    Images::Prepared empty;
    // Neither a thumbnail nor a matching one is set, and apply answers that with failed.
    empty.sourceSize = Size(0, 0);
    // The steps are functions because prepared reads the record's thumbnail when it is called.
    // Built up front, they would all be compared with an empty record, and the same pixels again
    // would not match.
    const std::vector<std::function<Step()>> steps = {
        [&] {
            return Step{"a first thumbnail", prepared(red, window), false, Memory::Outcome::changed, 1};
        },
        [&] {
            return Step{"the same pixels again", prepared(red, window), false, Memory::Outcome::unchanged, 1};
        },
        [&] {
            return Step{"a capture without a thumbnail", empty, false, Memory::Outcome::failed, 1};
        },
        [&] {
            return Step{"other pixels", prepared(blue, window), false, Memory::Outcome::changed, 2};
        },
        [&] {
            // The thumbnail matches the blue one already stored, but the flight image is new to
            // the record, so the outcome is changed and the version goes from 2 to 3.
            return Step{"a flight image beside the same thumbnail", prepared(blue, window, Images::Purpose::animation),
                        true, Memory::Outcome::changed, 3};
        },
    };
    for (const auto& make : steps) {
        const Step step = make();
        EXPECT_EQ(memory.apply(records, window, step.prepared, step.keepsAnimation, 10), step.outcome) << step.name;
        // Read after each step, so a version that rose too early or too late is reported under the
        // step that caused it.
        EXPECT_EQ(version(window), step.version) << step.name;
    }
}

TEST_F(ImageMemoryTest, AppliedCapturesAreCountedAndTimedAndAFailedOneIsLogged) {
    const ZelmarVekMinimizedWindowID first = add(7);
    const ZelmarVekMinimizedWindowID second = add(8);
    EXPECT_EQ(memory.apply(records, first, prepared(picture(40, 30), first), false, 12.5), Memory::Outcome::changed);
    EXPECT_EQ(memory.apply(records, second, prepared(picture(40, 30), second), false, 13), Memory::Outcome::changed);
    // The use number counts applied captures across all windows, so the second window gets 2
    // although it is that window's first capture.
    EXPECT_EQ(records.at(first).lastImageUse, 1u);
    EXPECT_EQ(records.at(second).lastImageUse, 2u);
    EXPECT_EQ(records.at(first).lastThumbnailCapture, 12.5);

    const LogCapture log;
    Images::Prepared empty;
    empty.sourceSize = Size(640, 400);
    EXPECT_EQ(memory.apply(records, first, empty, false, 20), Memory::Outcome::failed);
    // A failed capture leaves the time of the last good one, 12.5, and does not take over its own
    // time of 20.
    EXPECT_EQ(records.at(first).lastThumbnailCapture, 12.5);
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Creating thumbnail pixels from 640.000000 × 400.000000 capture failed for "
                                       "window 7"});
    // A window without a record gets its own outcome, even with a capture that would otherwise
    // count as failed.
    EXPECT_EQ(memory.apply(records, windowNumbered(9), empty, false, 20), Memory::Outcome::noRecord);
}

TEST_F(ImageMemoryTest, AFlightImageIsKeptOnlyWhenAskedFor) {
    const ZelmarVekMinimizedWindowID window = add(7);
    memory.apply(records, window, prepared(picture(300, 200), window, Images::Purpose::animation), false, 1);
    EXPECT_FALSE(records.at(window).images.animationImage());
    memory.apply(records, window, prepared(picture(300, 200), window, Images::Purpose::animation), true, 2);
    EXPECT_TRUE(records.at(window).images.animationImage());
}

TEST_F(ImageMemoryTest, FlightImagesStayWithinTheirBudgetTheOldestGoingFirst) {
    // One 100 MiB bitmap shared by three images, each counted in full.
    const ImageRepresentation pixels = ImageRepresentation::filled(5120, 5120, {1, 2, 3, 255}).value();
    std::vector<ZelmarVekMinimizedWindowID> windows;
    for (std::uint32_t number = 1; number <= 3; ++number) {
        windows.push_back(add(number));
        Images::Prepared flight;
        flight.animationImage = Image(Size(5120, 5120), {pixels});
        // A small thumbnail goes with each flight image, because a capture that brings none is
        // reported as failed.
        flight.thumbnail = ImageRepresentation::filled(4, 4, {1, 2, 3, 255}).value();
        memory.apply(records, windows.back(), flight, true, number);
        memory.trim(records, false);
    }
    // After the third window the images count for 300 MiB. Dropping the first leaves 200 MiB,
    // which fits, so the two newer ones stay.
    EXPECT_FALSE(records.at(windows[0]).images.animationImage());
    EXPECT_TRUE(records.at(windows[1]).images.animationImage());
    EXPECT_TRUE(records.at(windows[2]).images.animationImage());

    // Memory pressure lets every flight image go.
    memory.trim(records, true);
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        EXPECT_FALSE(records.at(window).images.animationImage());
        EXPECT_TRUE(records.at(window).images.thumbnailPixels());
    }
}

TEST_F(ImageMemoryTest, BeyondTheThumbnailLimitTheOldestThumbnailIsEvicted) {
    const ImageRepresentation pixels = ImageRepresentation::filled(4, 4, {1, 2, 3, 255}).value();
    std::vector<ZelmarVekMinimizedWindowID> windows;
    std::vector<ZelmarVekMinimizedWindowID> evicted;
    // One window more than the limit, so exactly one thumbnail has to go. Nothing is trimmed until
    // all of them are stored.
    for (std::uint32_t number = 1; number <= Memory::kThumbnailLimit + 1; ++number) {
        windows.push_back(add(number));
        Images::Prepared thumbnail;
        thumbnail.thumbnail = pixels;
        memory.apply(records, windows.back(), thumbnail, false, number);
    }
    // Trim returns the windows whose thumbnails it evicted. The first window was used longest ago,
    // so it is the one named.
    EXPECT_EQ(memory.trim(records, false), std::vector<ZelmarVekMinimizedWindowID>{windows.front()});
    const ZelmarVekMinimizedWindowRecord& oldest = records.at(windows.front());
    EXPECT_FALSE(oldest.images.thumbnailPixels());
    EXPECT_FALSE(oldest.images.artwork());
    // The record itself stays and remembers that its thumbnail went for the budget, which tells it
    // apart from a window that was never captured.
    EXPECT_TRUE(oldest.thumbnailCapture->wasEvictedForBudget());
    // Storing the thumbnail made the version 1 and evicting it makes it 2, since the picture shown
    // in the cell changed both times.
    EXPECT_EQ(oldest.descriptor.imageVersion, 2u);
    for (std::size_t index = 1; index < windows.size(); ++index) {
        const ZelmarVekMinimizedWindowRecord& kept = records.at(windows[index]);
        ASSERT_TRUE(kept.images.thumbnailPixels()) << index;
        EXPECT_EQ(kept.descriptor.imageVersion, 1u) << index;
        EXPECT_FALSE(kept.thumbnailCapture->wasEvictedForBudget()) << index;
    }
    // The limit is met again, so a second trim evicts nothing.
    EXPECT_TRUE(memory.trim(records, false).empty());
}

} // namespace
} // namespace zelmar
