/*
 * Drives the sampler, which keeps a reduced wallpaper picture per display and measures how light
 * it is behind a rectangle, without real captures or real time. A capture the sampler asks for
 * waits in PendingCaptures until the test answers it by its index, in the order of asking.
 * settle() then runs the main and the image executor until both are idle. The sampler reads the
 * sources, their stamp and the clock from the fixture, so a test changes those to move a display,
 * pick another picture or let a minute pass. The last test checks the size arithmetic by itself.
 */
#include "palette/wallpaper/wallpaper_sampler.h"
#include "palette/wallpaper/wallpaper_sampling.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {
namespace {

// A picture of `wide` × `high` pixels: white left of `whiteUpTo`, black from there on.
ImageRepresentation halves(int wide, int high, int whiteUpTo) {
    Bytes pixels;
    for (int y = 0; y < high; ++y) {
        for (int x = 0; x < wide; ++x) {
            const std::uint8_t value = x < whiteUpTo ? 255 : 0;
            // Four bytes a pixel, row by row from the first: equal red, green and blue, and full
            // opacity, so the luminance is 1 or 0.
            pixels.insert(pixels.end(), {value, value, value, 255});
        }
    }
    return *ImageRepresentation::make(wide, high, Size{double(wide), double(high)}, std::move(pixels));
}

// Captures that wait until the test answers them, in the order they were asked for.
struct PendingCaptures {
    struct Call {
        WallpaperCaptureSource source;
        Continuation<std::optional<ImageRepresentation>> answer;
        // Tells the fixture's destructor which calls still wait, so that a continuation is not
        // resumed a second time.
        bool answered = false;
    };

    void respond(std::size_t call, std::optional<ImageRepresentation> picture) {
        // The call is marked before its continuation is handed the picture. An index that was not
        // asked for throws from at().
        calls.at(call).answered = true;
        calls.at(call).answer.resume(std::move(picture));
    }

    std::vector<Call> calls;
};

// Takes the shared pointer by value, so the list of calls lives as long as a capture waits, even
// when the sampler is gone.
Task<std::optional<ImageRepresentation>> pendingCapture(std::shared_ptr<PendingCaptures> captures,
                                                        WallpaperCaptureSource source) {
    co_return co_await withCheckedContinuation<std::optional<ImageRepresentation>>(
        [&](Continuation<std::optional<ImageRepresentation>> answer) {
            // The coroutine stays suspended from here until respond() resumes the stored
            // continuation; the source is kept with it so that a test can check what was asked
            // for.
            captures->calls.push_back({source, std::move(answer)});
        });
}

// A task whose result the test reads once it has finished.
template <typename T> struct Waiting {
    TaskHandle<void> task;
    // Shared with the coroutine that fills it, so a test may drop the whole Waiting and the task
    // still has a place to write to.
    std::shared_ptr<std::optional<T>> result;

    bool isFinished() const { return task.isFinished(); }
    void cancel() const { task.cancel(); }
};

// Both parameters are held by value in the coroutine's frame, because the caller returns before
// the task has finished.
template <typename T> Task<void> storeInto(Task<T> task, std::shared_ptr<std::optional<T>> result) {
    *result = co_await std::move(task);
}

template <typename T> Waiting<T> start(ManualExecutor& main, Task<T> task) {
    // Empty until the task ends. Spawning does not bring the result by itself: a test has to call
    // settle(), and answer the capture if one was started.
    auto result = std::make_shared<std::optional<T>>();
    return {spawn(main, storeInto(std::move(task), result)), result};
}

template <typename T> T resultOf(const Waiting<T>& waiting) {
    // An unfinished task gives an empty T, which for an optional looks the same as a task that
    // ended with nothing. This check keeps the two apart.
    EXPECT_TRUE(waiting.isFinished());
    return waiting.result->value_or(T{});
}

class WallpaperSamplerTest : public ::testing::Test {
protected:
    WallpaperSamplerTest() {
        // Display 1 is 100 × 100 points at scale 2, so a 200 × 200 picture matches it pixel for
        // pixel. Display 2 lies to its right, from x = 100 to 300, at scale 1.
        sources = {{1, Rect(0, 0, 100, 100), 2, Url::fileURL("/pictures/one.png")},
                   {2, Rect(100, 0, 200, 100), 1, Url::fileURL("/pictures/two.png")}};
        sampler = makeSampler();
    }

    // Captures a test left waiting end with nothing, so that no task is left suspended.
    ~WallpaperSamplerTest() override {
        // Calls are answered in the order they were made, and those a test has answered are
        // skipped.
        for (std::size_t call = 0; call < captures->calls.size(); ++call) {
            if (!captures->calls[call].answered) {
                captures->respond(call, std::nullopt);
            }
        }
        settle();
    }

    std::shared_ptr<WallpaperSampler> makeSampler() {
        WallpaperSampler::Services services;
        services.main = &main;
        services.imageWork = &work;
        services.clock = &clock;
        // The callbacks read the fixture's fields at the time of the call, so changes a test makes
        // to sources or stamp reach a sampler that already exists. sourceReads counts how often
        // the list is fetched.
        services.sources = [this] {
            ++sourceReads;
            return sources;
        };
        services.sourcesStamp = [this] { return stamp; };
        // Holds its own reference to the captures instead of going through the fixture.
        services.capture = [captures = captures](WallpaperCaptureSource source) {
            return pendingCapture(captures, std::move(source));
        };
        return WallpaperSampler::create(std::move(services));
    }

    // Runs the main executor and the image work until neither has anything left.
    void settle() {
        // The sum makes both executors run in each round, since a job on one may queue work on the
        // other. The loop ends after a round in which neither ran anything.
        while (main.runUntilIdle() + work.runUntilIdle() > 0) {
        }
    }

    void answer(std::size_t call, std::optional<ImageRepresentation> picture) {
        captures->respond(call, std::move(picture));
        settle();
    }

    // A snapshot that agrees with the source in identifier, frame and scale, the three values a
    // request for luminance is matched on.
    static DisplaySnapshot snapshotOf(const WallpaperCaptureSource& source) {
        DisplaySnapshot snapshot;
        snapshot.directDisplayID = source.displayID;
        snapshot.frame = source.frame;
        snapshot.scale = source.scale;
        return snapshot;
    }

    Waiting<std::optional<double>> luminance(Rect behind, const WallpaperCaptureSource& display) {
        return start(main, sampler->luminance(behind, snapshotOf(display)));
    }

    Waiting<std::optional<WallpaperSamplingImage>> sampling(const WallpaperCaptureSource& source) {
        return start(main, sampler->samplingImage(source));
    }

    // The services hold plain pointers to these two executors and the clock. They are declared
    // before the sampler and so are destroyed after it.
    ManualExecutor main;
    ManualExecutor work;
    ManualClock clock;
    std::vector<WallpaperCaptureSource> sources;
    int sourceReads = 0;
    // None: the sources cannot tell, and are read on every use.
    std::optional<WallpaperSourcesStamp> stamp;
    std::shared_ptr<PendingCaptures> captures = std::make_shared<PendingCaptures>();
    std::shared_ptr<WallpaperSampler> sampler;
};

TEST_F(WallpaperSamplerTest, TwoPalettesOnOneDisplayShareOneCaptureAndMeasureItsImage) {
    // The picture is white up to pixel 100 of 200, which is x = 50 in points: the left rectangle,
    // 10 to 30, lies in the white half and the right one, 60 to 80, in the black.
    const Waiting<std::optional<double>> left = luminance(Rect(10, 10, 20, 20), sources[0]);
    const Waiting<std::optional<double>> right = luminance(Rect(60, 10, 20, 20), sources[0]);
    settle();
    ASSERT_EQ(captures->calls.size(), 1u) << "the second caller joins the first one's request";
    EXPECT_EQ(captures->calls[0].source, sources[0]);
    // respond() is used in place of answer(), because answer() would also run the image work and
    // hide that the main executor cannot finish the request by itself.
    captures->respond(0, halves(200, 200, 100));
    main.runUntilIdle();
    EXPECT_FALSE(left.isFinished()) << "the capture is reduced and measured off the main executor";
    settle();
    EXPECT_NEAR(*resultOf(left), 1, 1e-9);
    EXPECT_NEAR(*resultOf(right), 0, 1e-9);
}

TEST_F(WallpaperSamplerTest, AnImageIsReusedFor59Point9SecondsAndCapturedAgainAt60) {
    const auto first = sampling(sources[0]);
    settle();
    answer(0, halves(200, 200, 200));
    ASSERT_TRUE(resultOf(first));
    clock.advance(std::chrono::milliseconds(59900));
    const auto reused = sampling(sources[0]);
    settle();
    EXPECT_EQ(captures->calls.size(), 1u);
    ASSERT_TRUE(resultOf(reused));
    EXPECT_TRUE(resultOf(reused)->image.isSameImage(resultOf(first)->image));
    // 59.9 s + 0.1 s is exactly 60 s, so the limit itself already counts as too old.
    clock.advance(std::chrono::milliseconds(100));
    const auto again = sampling(sources[0]);
    settle();
    EXPECT_EQ(captures->calls.size(), 2u) << "exactly 60 seconds old is captured again";
    answer(1, halves(200, 200, 200));
    EXPECT_TRUE(resultOf(again));
}

TEST_F(WallpaperSamplerTest, LuminanceOfWhiteBlackAndPartlyOffScreenRectangles) {
    // Display 1 covers (0, 0)–(100, 100): its left half is white, its right half black.
    struct Case {
        const char* name;
        Rect rect;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"white", Rect(0, 0, 50, 100), 1},
        {"black", Rect(50, 0, 50, 100), 0},
        {"half white, half black", Rect(25, 25, 50, 50), 0.5},
        {"partly off the display, left: only its white part counts", Rect(-40, 20, 60, 30), 1},
        {"partly off the display, right: only its black part counts", Rect(80, 90, 60, 30), 0},
        {"wholly off the display", Rect(-100, 0, 50, 50), std::nullopt},
        {"zero width", Rect(10, 10, 0, 50), std::nullopt},
        {"negative height", Rect(10, 10, 10, -5), std::nullopt},
    };
    std::vector<Waiting<std::optional<double>>> tasks;
    for (const Case& test : cases) {
        tasks.push_back(luminance(test.rect, sources[0]));
    }
    settle();
    // The requests were started together, so this one capture answers the whole table.
    answer(0, halves(200, 200, 100));
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const std::optional<double> measured = resultOf(tasks[index]);
        // Compared first, so that a missing expected value is not dereferenced below.
        ASSERT_EQ(measured.has_value(), cases[index].expected.has_value()) << cases[index].name;
        if (measured) {
            EXPECT_NEAR(*measured, *cases[index].expected, 1e-9) << cases[index].name;
        }
    }
    EXPECT_EQ(captures->calls.size(), 1u);
}

TEST_F(WallpaperSamplerTest, ASnapshotOfAnotherFrameOrScaleOrAnUnknownDisplayGivesNothingWithoutCapturing) {
    DisplaySnapshot moved = snapshotOf(sources[0]);
    // Each snapshot differs from the source in one value: the width is 120 instead of 100, the
    // scale 1 instead of 2, the identifier 9 instead of 1.
    moved.frame = Rect(0, 0, 120, 100);
    DisplaySnapshot rescaled = snapshotOf(sources[0]);
    rescaled.scale = 1;
    DisplaySnapshot unknown = snapshotOf(sources[0]);
    unknown.directDisplayID = 9;
    std::vector<Waiting<std::optional<double>>> tasks;
    for (const DisplaySnapshot& snapshot : {moved, rescaled, unknown}) {
        tasks.push_back(start(main, sampler->luminance(Rect(10, 10, 10, 10), snapshot)));
    }
    settle();
    EXPECT_TRUE(captures->calls.empty());
    for (const auto& task : tasks) {
        EXPECT_FALSE(resultOf(task));
    }
}

TEST_F(WallpaperSamplerTest, ARefreshDropsWhatAChangedOrVanishedDisplayHadAndReportsIt) {
    EXPECT_FALSE(sampler->refreshSources()) << "nothing cached, nothing under way";
    // The results are not needed here; the two requests serve to fill the cache, as calls 0 and 1.
    sampling(sources[0]);
    sampling(sources[1]);
    settle();
    answer(0, halves(10, 10, 10));
    answer(1, halves(10, 10, 10));
    EXPECT_FALSE(sampler->refreshSources()) << "nothing changed";

    // The user picks another desktop picture for display 1.
    sources[0].wallpaperURL = Url::fileURL("/pictures/three.png");
    const std::uint64_t revision = sampler->revision();
    EXPECT_TRUE(sampler->refreshSources());
    EXPECT_NE(sampler->revision(), revision) << "views redraw";
    EXPECT_FALSE(sampler->refreshSources());
    // Display 2 is asked first and served from its kept image, so call 2 below belongs to display
    // 1.
    sampling(sources[1]);
    sampling(sources[0]);
    settle();
    ASSERT_EQ(captures->calls.size(), 3u) << "only the changed display is captured again";
    EXPECT_EQ(captures->calls[2].source, sources[0]);

    // Display 1 goes away while its capture runs: its waiters get nothing, and nothing is kept.
    const auto waiting = luminance(Rect(10, 10, 10, 10), sources[0]);
    settle();
    sources.erase(sources.begin());
    EXPECT_TRUE(sampler->refreshSources()) << "the request is dropped";
    // The answer arrives after the request was dropped. It must not be stored: the refresh below
    // would otherwise find an image for a display that is gone and return true.
    answer(2, halves(10, 10, 10));
    EXPECT_FALSE(resultOf(waiting));
    EXPECT_FALSE(sampler->refreshSources());
}

TEST_F(WallpaperSamplerTest, ARequestForAnotherSourceCancelsTheOlderOneWhichThenLeavesTheNewerInPlace) {
    const auto older = sampling(sources[0]);
    settle();
    WallpaperCaptureSource moved = sources[0];
    moved.frame = Rect(0, 0, 100, 80);
    // The list is changed before the new request, so that the moved source is the one the sampler
    // finds for display 1.
    sources[0] = moved;
    const auto newer = sampling(moved);
    settle();
    ASSERT_EQ(captures->calls.size(), 2u);
    // The older capture ends after the newer one has begun. When it finishes, it must not clear
    // the display's entry, which by now belongs to the newer request.
    answer(0, halves(10, 10, 10));
    EXPECT_FALSE(resultOf(older)) << "a cancelled request gives nothing";
    const auto joined = sampling(moved);
    settle();
    EXPECT_EQ(captures->calls.size(), 2u) << "the newer request is still the display's: it is joined";
    answer(1, halves(10, 10, 10));
    EXPECT_TRUE(resultOf(newer));
    EXPECT_TRUE(resultOf(joined));
}

TEST_F(WallpaperSamplerTest, AFailedCaptureIsNotKeptAndACancelledCallerDoesNotEndTheRequest) {
    const auto failing = sampling(sources[0]);
    settle();
    answer(0, std::nullopt);
    EXPECT_FALSE(resultOf(failing));
    // Both callers share call 1, so ending it for the impatient one would also take the answer
    // from the patient one.
    const auto impatient = sampling(sources[0]);
    const auto patient = sampling(sources[0]);
    settle();
    ASSERT_EQ(captures->calls.size(), 2u) << "the failure was not cached";
    impatient.cancel();
    settle();
    EXPECT_FALSE(impatient.isFinished()) << "cancelling a waiter does not end its wait";
    answer(1, halves(10, 10, 10));
    EXPECT_TRUE(resultOf(patient));
}

TEST_F(WallpaperSamplerTest, TwoDisplaysWithOneIdentifierKeepTheFirstSourceAndLogTheSecond) {
    // The order of the list decides: the source with the 100 × 100 frame counts, and a snapshot
    // with the 300 × 300 frame does not match it.
    sources = {{1, Rect(0, 0, 100, 100), 2, std::nullopt}, {1, Rect(0, 0, 300, 300), 1, std::nullopt}};
    const auto first = luminance(Rect(0, 0, 10, 10), sources[0]);
    const auto second = luminance(Rect(0, 0, 10, 10), sources[1]);
    settle();
    ASSERT_EQ(captures->calls.size(), 1u);
    answer(0, halves(10, 10, 10));
    EXPECT_TRUE(resultOf(first));
    EXPECT_FALSE(resultOf(second)) << "the second source does not count";

    // The capture of log lines begins here, so the single entry expected below comes from the look
    // and the refresh that follow, not from the requests above.
    LogCapture log;
    EXPECT_TRUE(sampler->sample(Rect(0, 0, 10, 10))) << "views look without logging on every paint";
    EXPECT_FALSE(sampler->refreshSources()) << "the image made for the first source stays";
    EXPECT_EQ(log.entries(), (std::vector<LogEntry>{{LogLevel::error, "co.orvento.Zelmar", "windows",
                                                     "Display 1 is listed more than once; the wallpaper sampler keeps "
                                                     "its first source"}}));
    const auto reused = luminance(Rect(0, 0, 10, 10), sources[0]);
    settle();
    EXPECT_EQ(captures->calls.size(), 1u);
    EXPECT_TRUE(resultOf(reused));
}

TEST_F(WallpaperSamplerTest, ViewsDrawTheLastImageAndAskForANewOneAtMostOnceAMinute) {
    const Rect behindAPalette(20, 0, 40, 20);
    // A look returns at once with what there is. The capture it asks for runs afterwards, when
    // settle() lets the executors work.
    EXPECT_FALSE(sampler->sample(behindAPalette)) << "nothing captured yet";
    settle();
    ASSERT_EQ(captures->calls.size(), 1u) << "the first look starts a capture";
    EXPECT_FALSE(sampler->sample(behindAPalette));
    settle();
    EXPECT_EQ(captures->calls.size(), 1u) << "joined while under way";
    const std::uint64_t revision = sampler->revision();
    answer(0, halves(100, 100, 50));
    EXPECT_NE(sampler->revision(), revision);
    const std::optional<WallpaperSample> shown = sampler->sample(behindAPalette);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->screenFrame, sources[0].frame);
    EXPECT_EQ(shown->image->representations().front().pixelsWide(), 100);
    // This look is on display 2, which covers x = 100 to 300, and starts its capture as call 1.
    EXPECT_EQ(sampler->sample(Rect(150, 20, 10, 10)), std::nullopt) << "display 2 has none yet";
    settle();
    answer(1, std::nullopt);
    EXPECT_FALSE(sampler->sample(Rect(150, 20, 10, 10)));
    settle();
    EXPECT_EQ(captures->calls.size(), 2u) << "a failed capture is not asked again on every paint";

    // A minute on, display 1's image is stale: it is still drawn while a new one is made.
    clock.advance(std::chrono::seconds(60));
    // The old image is returned and a new capture is started by the same look, so the palette's
    // background does not go blank meanwhile.
    EXPECT_EQ(sampler->sample(behindAPalette)->image, shown->image);
    EXPECT_FALSE(sampler->sample(Rect(150, 20, 10, 10)));
    settle();
    // Calls 2 and 3 are new: one for the stale image of display 1, one for display 2, whose
    // failure is now a minute old.
    ASSERT_EQ(captures->calls.size(), 4u) << "both displays are asked again";
}

TEST_F(WallpaperSamplerTest, SourcesAreKeptWhileTheirStampStaysAndReadAgainWhenItChangesOrThePollLooks) {
    const Rect behind(20, 0, 40, 20);
    stamp = WallpaperSourcesStamp{3, 7};
    // The first paint reads the sources and starts the capture; the other two find the same stamp
    // and join that capture.
    for (int paint = 0; paint < 3; ++paint) {
        (void)sampler->sample(behind);
    }
    settle();
    EXPECT_EQ(sourceReads, 1) << "paints under one stamp read the sources once";
    answer(0, halves(100, 100, 50));
    (void)sampler->sample(behind);
    EXPECT_EQ(sourceReads, 1) << "a stored image does not make them read again";

    // A new desktop picture comes with a new stamp: the next paint sees it and captures it.
    sources[0].wallpaperURL = Url::fileURL("/pictures/three.png");
    // The new picture is noticed through the stamp: a changed list under an unchanged stamp would
    // not be read by a paint.
    stamp->desktopPictures = 8;
    (void)sampler->sample(behind);
    settle();
    EXPECT_EQ(sourceReads, 2);
    ASSERT_EQ(captures->calls.size(), 2u);
    EXPECT_EQ(captures->calls[1].source, sources[0]);

    // The refresh reads the list whatever the stamp says, but finds the sources unchanged and so
    // has nothing to drop.
    EXPECT_FALSE(sampler->refreshSources());
    EXPECT_EQ(sourceReads, 3) << "the poll reads afresh";
    (void)sampler->sample(behind);
    EXPECT_EQ(sourceReads, 3) << "and keeps what it read";

    stamp.reset();
    (void)sampler->sample(behind);
    (void)sampler->sample(behind);
    // Two paints without a stamp are two reads, from 3 to 5.
    EXPECT_EQ(sourceReads, 5) << "sources that cannot tell are read on every use";
}

TEST_F(WallpaperSamplerTest, TheOwnerIsToldEachTimeTheSamplerStartsToHoldSamplesAfterHoldingNone) {
    int starts = 0;
    sampler->setOnFirstSample([&] { ++starts; });
    EXPECT_FALSE(sampler->holdsSamples());
    const auto one = sampling(sources[0]);
    const auto two = sampling(sources[1]);
    settle();
    // The requests count as samples while they are still under way. The second display does not
    // call the owner again, because the sampler already held something.
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(sampler->holdsSamples());
    answer(0, halves(10, 10, 10));
    answer(1, std::nullopt);
    EXPECT_TRUE(sampler->holdsSamples()) << "display 1's image";

    const std::vector<WallpaperCaptureSource> attached = sources;
    sources.clear();
    // With no display listed, the refresh drops the image of display 1, and the sampler is back to
    // holding nothing.
    EXPECT_TRUE(sampler->refreshSources());
    EXPECT_FALSE(sampler->holdsSamples()) << "nothing left to poll for";
    sources = attached;
    // The first request after that state calls the owner a second time.
    const auto again = sampling(sources[0]);
    settle();
    EXPECT_EQ(starts, 2);
}

TEST_F(WallpaperSamplerTest, DestroyingTheSamplerWhileACaptureWaitsEndsItsWaitersWithNothing) {
    const auto waiting = luminance(Rect(10, 10, 10, 10), sources[0]);
    settle();
    sampler.reset();
    // The capture was handed out before the sampler went and can still be answered. Its waiter has
    // to finish, with nothing, and not hang or reach for the sampler.
    answer(0, halves(10, 10, 10));
    EXPECT_FALSE(resultOf(waiting));
}

TEST(WallpaperSampling, SizesFollowTheDisplayUpTo1024PixelsOnTheLongerSide) {
    const auto source = [](double width, double height, double scale) {
        return WallpaperCaptureSource{1, Rect(0, 0, width, height), scale, std::nullopt};
    };
    // 1512 × 982 points at scale 2 are 3024 × 1964 pixels. The longer side comes down to 1024, and
    // 1964 × 1024 / 3024 is about 665.
    EXPECT_EQ(samplingPixelSize(source(1512, 982, 2)), (SamplingPixelSize{1024, 665}));
    EXPECT_EQ(samplingPixelSize(source(1920, 1080, 2)), (SamplingPixelSize{1024, 576}));
    // Smaller displays keep their pixels; nothing is scaled up to 1024.
    EXPECT_EQ(samplingPixelSize(source(800, 600, 1)), (SamplingPixelSize{800, 600}));
    // A side that is NaN or 0 becomes 1 pixel, so a size can always be used to make a picture.
    EXPECT_EQ(samplingPixelSize(source(800, std::nan(""), 1)), (SamplingPixelSize{800, 1}));
    EXPECT_EQ(samplingPixelSize(source(0, 0, 2)), (SamplingPixelSize{1, 1}));

    // The same limit applies to a captured picture: 6016 / 1024 = 5.875, and 3384 / 5.875 = 576.
    const auto reduced = makeSamplingImage(*ImageRepresentation::filled(6016, 3384, {9, 9, 9, 255}));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->pixels().pixelsWide(), 1024);
    EXPECT_EQ(reduced->pixels().pixelsHigh(), 576);
    const auto kept = makeSamplingImage(*ImageRepresentation::filled(800, 600, {9, 9, 9, 255}));
    EXPECT_EQ(kept->pixels().pixelsWide(), 800);
    EXPECT_EQ(kept->pixels().pixelsHigh(), 600);
}

} // namespace
} // namespace zelmar
