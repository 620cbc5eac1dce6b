/*
 * Tests how the provider turns lookups, file changes and finished renders into icons and
 * notifications. A lookup answers at once and starts a read; answered reads lead to an observation
 * and a render, and a finished render is reported through a change callback. Reads, renders and
 * volume loads are parked in fixture containers until a test completes them, so each intermediate
 * state can be checked. Time moves only when a test advances the manual clock. The fixture can
 * rebuild the provider with another render limit while keeping the same recorders.
 */
#include "icons/sources/folders/observed/observed_folder_icon_provider.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace zelmar {
namespace {

using C = FolderIconChange;

// A read the provider has asked for, parked until a test answers it. The operation is shared with
// the provider, so a test can see whether it was cancelled and who still holds it.
struct PendingRead {
    Url url;
    std::optional<FolderIconSnapshot> previous;
    FolderIconChange changes;
    std::function<void(FolderIconStateResult)> completion;
    std::shared_ptr<FolderIconStateRead> operation;
};

// Works in one of three ways: parks each render for finishOldest, completes inside the call when
// completesAtOnce is set, or returns null without calling the completion when refuses is set.
class RecordingRenderer final : public FolderIconRendering {
public:
    struct Render {
        FolderIconRequest request;
        std::int64_t pixels;
        Completion completion;
        std::shared_ptr<bool> cancelled;
    };
    class Token final : public FolderIconRenderingRequest {
    public:
        explicit Token(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
        // Cancelling just raises the shared flag. The parked completion still has to run, and
        // finishOldest then passes it no image.
        void cancel() override { *cancelled_ = true; }

    private:
        std::shared_ptr<bool> cancelled_;
    };

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request, const FolderIconSnapshot&,
                                                       std::int64_t pixels, Completion completion) override {
        // Sticky: once a render has been requested from inside another one's completion, the flag
        // stays set for the test to check.
        renderedWhileRendering = renderedWhileRendering || rendering;
        if (refuses) {
            return nullptr;
        }
        auto cancelled = std::make_shared<bool>(false);
        if (completesAtOnce) {
            // Marks the time the completion is running, which is when a nested call to render
            // would be caught.
            rendering = true;
            completion(ProvidedFolderIcon{Image::empty({double(pixels), double(pixels)}), false});
            rendering = false;
        } else {
            renders.push_back({request, pixels, std::move(completion), cancelled});
        }
        // With completesAtOnce the completion has already run by now, so the caller receives the
        // token of a render that is over.
        return std::make_shared<Token>(cancelled);
    }
    void retainFolders(const std::set<std::string>&) override {}

    // Completes the oldest render with an image `pixels` points wide.
    void finishOldest() {
        // Taken out of the queue before completing, because the completion may start another
        // render and append it to the same deque.
        Render render = std::move(renders.front());
        renders.pop_front();
        render.completion(*render.cancelled
                              ? std::nullopt
                              : std::optional(ProvidedFolderIcon{
                                    Image::empty({double(render.pixels), double(render.pixels)}), false}));
    }

    std::deque<Render> renders;
    bool refuses = false;
    bool completesAtOnce = false;
    bool rendering = false;
    bool renderedWhileRendering = false;
};

class ObservedFolderIconProviderTest : public ::testing::Test {
protected:
    void SetUp() override { makeProvider(4); }

    // May be called again in a test to replace the provider SetUp made, as the tests needing a
    // single render slot do.
    void makeProvider(std::int64_t renders) {
        ObservedFolderIconProvider::Services services;
        services.renderer = renderer;
        services.maximumConcurrentRenders = renders;
        // Parks the read instead of answering it. The provider and the parked entry share the
        // returned operation.
        services.read = [this](const Url& url, const std::optional<FolderIconSnapshot>& previous, FolderIconChange c,
                               std::function<void(FolderIconStateResult)> completion) {
            auto operation = std::make_shared<FolderIconStateRead>();
            reads.push_back({url, previous, c, std::move(completion), operation});
            return operation;
        };
        services.makeObservation = [this](const Url& url, std::function<void(FolderIconChange)> onChange) {
            // Keyed by standardized path, so a test can fire a change with observations.at("/A").
            // An observation made again for a path replaces the earlier callback, and cancelling
            // one leaves its callback here.
            observations[url.standardized().path()] = std::move(onChange);
            return std::shared_ptr<FolderIconObservation>(std::make_shared<CountingObservation>(cancelled));
        };
        PublicFolderIconProvider::Services volumes;
        // Whatever the public provider is asked about is a volume here.
        volumes.isDirectoryAt = [](const std::string&) { return std::optional(true); };
        volumes.metadataProvider = [](const Url&) -> Expected<FolderIconMetadata, FolderIconMetadataError> {
            FolderIconMetadata volume;
            volume.isDirectory = true;
            volume.isVolume = true;
            return volume;
        };
        // Volume images are loaded on a separate path from folder reads and wait in volumeLoads
        // for a test to supply the image.
        volumes.volumeIconProvider = std::make_shared<VolumeIconProvider>(
            [this](const Url&, std::function<void(VolumeIconProvider::Result)> completion) {
                volumeLoads.push_back(std::move(completion));
                return std::make_shared<VolumeIconLoad>();
            });
        services.volumes = PublicFolderIconProvider::create(std::move(volumes));
        services.makeFileLabelObservation = [this](std::function<void()> onChange) {
            labelChange = std::move(onChange);
            return std::shared_ptr<FolderIconObservation>(std::make_shared<CountingObservation>(labelCancels));
        };
        services.main = &executor;
        services.clock = &clock;
        provider = ObservedFolderIconProvider::create(std::move(services));
        provider->iconDidChange = [this](const std::string& path) { changed.push_back(path); };
        provider->genericIconDidChange = [this] { ++genericChanges; };
        provider->directoryDidChange = [this](const std::string& path) { moved.push_back(path); };
    }

    struct CountingObservation final : FolderIconObservation {
        // Counts through a reference into the fixture, so the counter has to outlive the
        // observation.
        explicit CountingObservation(int& count) : count_(count) {}
        void cancel() override { ++count_; }
        int& count_;
    };

    // The default is a plain folder with no visible contents; passing nullopt leaves the contents
    // unknown.
    static FolderIconSnapshot folder(std::optional<bool> visible = false) {
        FolderIconSnapshot snapshot;
        snapshot.metadata.isDirectory = true;
        snapshot.hasVisibleContents = visible;
        return snapshot;
    }
    static FolderIconRequest request(const std::string& path, FolderIconStyle style = FolderIconStyle::automatic) {
        return FolderIconRequest::forFolder(path, std::nullopt, style);
    }

    // Answers the oldest read.
    void answerRead(FolderIconStateResult result) {
        // Removed before completing, because an answer can cause a follow-up read that is appended
        // to this deque.
        PendingRead read = std::move(reads.front());
        reads.pop_front();
        read.completion(std::move(result));
    }
    // Answers reads until none is left, each with `snapshot`.
    void answerReads(const FolderIconSnapshot& snapshot) {
        // Also answers the reads that earlier answers cause. A new folder takes two rounds, its
        // first read and the full read that follows once it is observed.
        while (!reads.empty()) {
            answerRead(snapshot);
        }
    }

    std::optional<FolderIconLookup> lookup(const std::string& path) {
        return provider->iconForRequest(request(path), nullptr);
    }
    // Accepts an answer that has no artwork but names the standard icon; `unavailable` tells a
    // folder not yet read from one read but not yet drawn.
    static bool isStandard(const std::optional<FolderIconLookup>& answer, bool unavailable) {
        return answer && !answer->icon() && answer->isStandard() && answer->metadataUnavailable() == unavailable;
    }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    std::deque<PendingRead> reads;
    std::map<std::string, std::function<void(FolderIconChange)>> observations;
    std::vector<std::function<void(VolumeIconProvider::Result)>> volumeLoads;
    int cancelled = 0;
    std::function<void()> labelChange;
    int labelCancels = 0;
    // Declared after the executor, the clock and both cancel counters, which the provider or its
    // observations reach by pointer or reference. Members are destroyed in reverse order, so the
    // provider goes first.
    std::shared_ptr<ObservedFolderIconProvider> provider;
    std::vector<std::string> changed;
    std::vector<std::string> moved;
    int genericChanges = 0;
};

TEST_F(ObservedFolderIconProviderTest, AFolderIsStandardUntilReadThenStandardUntilDrawnThenArtwork) {
    EXPECT_TRUE(isStandard(lookup("/A"), true));
    EXPECT_FALSE(provider->isIconSettledForRequest(request("/A"), nullptr));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads.front().changes, (C{C::metadata | C::contents}));
    answerRead(folder());
    // The first read of a plain folder starts its observation, and a full read follows at once.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_TRUE(observations.contains("/A"));
    EXPECT_TRUE(renderer->renders.empty()) << "drawing waits for the second read";
    answerRead(folder());
    EXPECT_TRUE(isStandard(lookup("/A"), false));
    ASSERT_EQ(renderer->renders.size(), 1u);
    // The size drawn when nobody has prepared another one.
    EXPECT_EQ(renderer->renders.front().pixels, 128);
    renderer->finishOldest();
    // One report in all: neither of the two reads announced the folder, only the finished render
    // did.
    EXPECT_EQ(changed, std::vector<std::string>{"/A"});
    const std::optional<FolderIconLookup> drawn = lookup("/A");
    ASSERT_TRUE(drawn && drawn->icon());
    EXPECT_EQ(drawn->icon()->image.size().width, 128);
    EXPECT_TRUE(provider->isIconSettledForRequest(request("/A"), nullptr));
}

TEST_F(ObservedFolderIconProviderTest, AReadStillRunningWhenTheProviderGoesAwayKeepsNothingOfItAlive) {
    (void)lookup("/A");
    ASSERT_EQ(reads.size(), 1u);
    provider.reset();
    // Only the read itself still holds its operation; the folder's record went with the provider.
    EXPECT_EQ(reads.front().operation.use_count(), 1);
    // The completion outlives its provider and must cope with being called when nothing is left to
    // update.
    answerRead(folder());
}

TEST_F(ObservedFolderIconProviderTest, FilesApplicationsAndVolumesAreAnsweredFromTheirState) {
    (void)lookup("/file");
    (void)lookup("/App.app");
    (void)lookup("/Volumes/Disk");
    EXPECT_TRUE(isStandard(lookup("/file"), true)) << "nothing is known before the read";
    FolderIconSnapshot file;
    FolderIconSnapshot application = folder();
    application.metadata.isApplication = true;
    FolderIconSnapshot volume = folder();
    volume.metadata.isVolume = true;
    // Reads are answered in the order of the lookups: file, application, volume. The file snapshot
    // is left at its defaults, without the directory flag.
    answerRead(file);
    answerRead(application);
    answerRead(volume);
    // An empty answer means the provider has no icon to offer, unlike the standard answer given
    // before the read.
    EXPECT_FALSE(lookup("/file").has_value());
    EXPECT_FALSE(lookup("/App.app").has_value());
    EXPECT_EQ(changed, (std::vector<std::string>{"/file", "/App.app", "/Volumes/Disk"}))
        << "items without artwork are reported once read";
    EXPECT_TRUE(renderer->renders.empty());

    const std::optional<FolderIconLookup> first = lookup("/Volumes/Disk");
    ASSERT_TRUE(first && first->isVolume());
    EXPECT_FALSE(first->icon());
    // Knowing that the item is a volume does not settle it; its image is still loading.
    EXPECT_FALSE(provider->isIconSettledForRequest(request("/Volumes/Disk"), nullptr));
    ASSERT_EQ(volumeLoads.size(), 1u);
    volumeLoads.front()(std::optional(Image::empty({512, 512})));
    EXPECT_EQ(moved, std::vector<std::string>{"/Volumes/Disk"}) << "a volume icon change is a directory change too";
    const std::optional<FolderIconLookup> loaded = lookup("/Volumes/Disk");
    ASSERT_TRUE(loaded && loaded->icon());
    EXPECT_TRUE(provider->isIconSettledForRequest(request("/Volumes/Disk"), nullptr));
}

TEST_F(ObservedFolderIconProviderTest, AFileLabelChangeReadsEveryFoldersMetadataAgain) {
    (void)lookup("/A");
    (void)lookup("/B");
    // Both folders finish their first and follow-up reads here, so the reads counted below come
    // from the label change alone.
    answerReads(folder());
    ASSERT_TRUE(labelChange);
    // No folder's own observation fires; this single call must reach both folders.
    labelChange();
    ASSERT_EQ(reads.size(), 2u);
    for (const PendingRead& read : reads) {
        EXPECT_TRUE(read.changes.contains(C::metadata)) << read.url.path();
    }
    provider.reset();
    EXPECT_EQ(labelCancels, 1) << "the label observation ends with the provider";
}

TEST_F(ObservedFolderIconProviderTest, AtMostFourRendersRunAndTheFifthStartsWhenOneEnds) {
    // One folder more than the four slots SetUp allows.
    for (const char* path : {"/1", "/2", "/3", "/4", "/5"}) {
        (void)lookup(path);
    }
    answerReads(folder());
    EXPECT_EQ(renderer->renders.size(), 4u);
    EXPECT_EQ(provider->renderCount(), 4u);
    renderer->finishOldest();
    // Four were running, one ended and the waiting fifth began: 4 - 1 + 1 = 4.
    EXPECT_EQ(renderer->renders.size(), 4u) << "the fifth took the freed slot";
    while (!renderer->renders.empty()) {
        renderer->finishOldest();
    }
    EXPECT_EQ(changed.size(), 5u);
}

TEST_F(ObservedFolderIconProviderTest, ThePixelSizeOnlyGrows) {
    (void)lookup("/A");
    answerReads(folder());
    // The reads alone have already started a render, so asking for 64 adds no second one.
    provider->preparePixelDimension(64, request("/A"));
    ASSERT_EQ(renderer->renders.size(), 1u);
    renderer->finishOldest();
    // 256 exceeds what was drawn, so the folder is rendered again at the larger size.
    provider->preparePixelDimension(256, request("/A"));
    ASSERT_EQ(renderer->renders.size(), 1u);
    EXPECT_EQ(renderer->renders.front().pixels, 256);
    renderer->finishOldest();
    // The 256 image already covers this request, so it is neither redrawn nor replaced by a
    // smaller one.
    provider->preparePixelDimension(64, request("/A"));
    EXPECT_TRUE(renderer->renders.empty());
    EXPECT_EQ(lookup("/A")->icon()->image.size().width, 256);
}

TEST_F(ObservedFolderIconProviderTest, ContentsChangesRedrawOnlyWhatDependsOnThem) {
    (void)provider->iconForRequest(request("/A"), nullptr);
    (void)provider->iconForRequest(request("/A", FolderIconStyle::full), nullptr);
    answerReads(folder(false));
    while (!renderer->renders.empty()) {
        renderer->finishOldest();
    }
    observations.at("/A")(C{C::contents});
    // Two styles of the same folder share one read, and it asks for the contents alone.
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads.front().changes, C{C::contents});
    // Visible contents go from false to true, which alters the automatic icon but leaves the full
    // style's drawing valid.
    answerRead(folder(true));
    ASSERT_EQ(renderer->renders.size(), 1u) << "only the automatic style shows the contents";
    EXPECT_EQ(renderer->renders.front().request.style, FolderIconStyle::automatic);
    renderer->finishOldest();

    FolderIconSnapshot pasted = folder(true);
    pasted.metadata.hasCustomIcon = true;
    // Pasting an icon is a metadata change. Its renders are drained below so that the next
    // contents event is judged against a settled icon.
    observations.at("/A")(C{C::metadata});
    answerRead(pasted);
    while (!renderer->renders.empty()) {
        renderer->finishOldest();
    }
    observations.at("/A")(C{C::contents});
    EXPECT_TRUE(reads.empty()) << "a pasted image does not depend on the contents";
}

TEST_F(ObservedFolderIconProviderTest, ARenderOvertakenByAChangeIsDroppedAndDrawnAgain) {
    (void)lookup("/A");
    answerReads(folder());
    ASSERT_EQ(renderer->renders.size(), 1u);
    FolderIconSnapshot labelled = folder();
    labelled.metadata.labelNumber = 2;
    // The change arrives while the first render is still running, so that render was started from
    // a snapshot without the label.
    observations.at("/A")(C{C::metadata});
    answerRead(labelled);
    // Ends the outdated render. Its result must be neither stored nor reported, whether it comes
    // back with an image or empty.
    renderer->finishOldest();
    EXPECT_TRUE(changed.empty()) << "the stale result is not reported";
    EXPECT_FALSE(lookup("/A")->icon());
    ASSERT_EQ(renderer->renders.size(), 1u) << "drawn again";
    renderer->finishOldest();
    EXPECT_EQ(changed, std::vector<std::string>{"/A"});
}

TEST_F(ObservedFolderIconProviderTest, AFailedReadIsTriedAgainAfterABackOff) {
    LogCapture logs;
    (void)lookup("/A");
    answerReads(folder());
    renderer->finishOldest();
    observations.at("/A")(C{C::metadata});
    // The flag in the error is true here and false in the next failure, yet both are followed by a
    // timed retry.
    answerRead(unexpected(FolderIconMetadataError{Error::posix(EIO), true}));
    EXPECT_EQ(logs.messages().back(), "Could not read folder icon state for /A: Error Domain=NSPOSIXErrorDomain "
                                      "Code=5 \"Input/output error\" UserInfo={}");
    EXPECT_TRUE(reads.empty());
    // Stops one millisecond short to pin the first pause: 999 + 1 = 1000 ms.
    clock.advance(std::chrono::milliseconds(999), executor);
    EXPECT_TRUE(reads.empty());
    clock.advance(std::chrono::milliseconds(1), executor);
    ASSERT_EQ(reads.size(), 1u) << "the changes stayed pending";
    EXPECT_TRUE(reads.front().changes.contains(C::metadata));
    answerRead(unexpected(FolderIconMetadataError{Error::posix(EIO), false}));
    // A second failure in a row waits 1999 + 1 = 2000 ms.
    clock.advance(std::chrono::milliseconds(1999), executor);
    EXPECT_TRUE(reads.empty()) << "the pause doubles";
    clock.advance(std::chrono::milliseconds(1), executor);
    ASSERT_EQ(reads.size(), 1u);
    FolderIconSnapshot labelled = folder();
    labelled.metadata.labelNumber = 4;
    answerRead(labelled);
    ASSERT_EQ(renderer->renders.size(), 1u) << "the change finally reaches the icon";

    observations.at("/A")(C{C::metadata});
    answerRead(unexpected(FolderIconMetadataError{Error::posix(EIO), true}));
    // Arrives during the pause after a failure. The clock is not advanced, so the read expected
    // below can only come from this change.
    observations.at("/A")(C{C::metadata});
    EXPECT_EQ(reads.size(), 1u) << "a new change is read at once, without waiting out the pause";
}

TEST_F(ObservedFolderIconProviderTest, AFolderMovedAwayIsReportedOnce) {
    (void)lookup("/A");
    answerReads(folder());
    renderer->finishOldest();
    // The location flag sets this apart from an ordinary change: the move is reported before the
    // new read has been answered.
    observations.at("/A")(C{C::metadata | C::contents | C::location});
    EXPECT_EQ(moved, std::vector<std::string>{"/A"});
    EXPECT_EQ(cancelled, 1) << "its observation is made again later";
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(reads.front().previous) << "everything known about the path is void";
    // ENOENT says the folder is gone, where the EIO of the back-off test leaves it unknown and
    // worth retrying.
    answerRead(unexpected(FolderIconMetadataError{Error::posix(ENOENT), true}));
    EXPECT_EQ(moved, std::vector<std::string>{"/A"}) << "not a second time when the read finds nothing";
    // Far beyond the one and two second pauses of the back-off test, so a retry on that schedule
    // would show up.
    clock.advance(std::chrono::minutes(5), executor);
    EXPECT_TRUE(reads.empty()) << "a missing folder is not read again on a timer";
}

TEST_F(ObservedFolderIconProviderTest, ARefusedRenderSettlesAndReportsTheGenericIconAlone) {
    LogCapture logs;
    renderer->refuses = true;
    FolderIconRequest generic = FolderIconRequest::generic(std::nullopt, FolderIconStyle::full);
    (void)provider->iconForRequest(generic, nullptr);
    // The generic folder has its own callback because it has no path to hand to iconDidChange.
    EXPECT_EQ(genericChanges, 1);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(reads.empty()) << "the generic folder is never read";
    // A refused render counts as settled although no image exists, so a caller waiting for the
    // icon does not wait forever.
    EXPECT_TRUE(provider->isIconSettledForRequest(generic, nullptr));
    EXPECT_EQ(logs.messages().back(), "Could not start folder artwork generation for #genericFolder");
    EXPECT_TRUE(provider->invalidateSystemColorFolders().empty()) << "never names the generic folder";
}

TEST_F(ObservedFolderIconProviderTest, RetainingNothingCancelsEverythingAndCancelledRendersFreeTheirSlots) {
    makeProvider(1);
    (void)lookup("/A");
    (void)lookup("/B");
    // Follow-up reads join the back of the queue. Answering A turns [A, B] into [B, A again],
    // answering B gives [A again, B again], and the third answer completes A, which takes the only
    // slot. B's follow-up stays in flight.
    answerRead(folder());
    answerRead(folder());
    answerRead(folder());
    ASSERT_EQ(renderer->renders.size(), 1u);
    ASSERT_EQ(reads.size(), 1u);
    const std::shared_ptr<FolderIconStateRead> readInFlight = reads.front().operation;
    provider->retainIcons({});
    // One for each folder, including B, whose second read was still unanswered.
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(readInFlight->isCancelled());
    EXPECT_TRUE(*renderer->renders.front().cancelled);
    EXPECT_EQ(provider->renderCount(), 1u) << "the cancelled render holds its slot until it completes";
    // Completes with no image because of the cancellation, which frees the slot without a report.
    renderer->finishOldest();
    EXPECT_EQ(provider->renderCount(), 0u);
    EXPECT_TRUE(changed.empty());
}

TEST_F(ObservedFolderIconProviderTest, ARendererThatCompletesInsideItsCallIsNeverCalledAgainFromWithin) {
    makeProvider(1);
    renderer->completesAtOnce = true;
    for (const char* path : {"/1", "/2", "/3"}) {
        (void)lookup(path);
    }
    // With one slot, each completion frees it while render is still on the stack. The next folder
    // has to wait until that call returns, or the renderer would be entered again.
    answerReads(folder());
    EXPECT_FALSE(renderer->renderedWhileRendering);
    // The order in which the folders finish is not part of what is tested, so the paths are sorted
    // first.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"/1", "/2", "/3"}));
    EXPECT_EQ(provider->renderCount(), 0u);
}

TEST_F(ObservedFolderIconProviderTest, CustomFinderIconsAreKnownOnlyOnceRead) {
    (void)lookup("/A");
    (void)lookup("/B");
    EXPECT_FALSE(provider->hasCustomFinderFolderIcon(Url::fileURL("/A")).has_value());
    FolderIconSnapshot pasted = folder();
    pasted.metadata.hasCustomIcon = true;
    // Copied from the pasted snapshot, so the custom icon flag stays set. The symbol name is what
    // makes the answer false for /B.
    FolderIconSnapshot symbol = pasted;
    symbol.metadata.symbolName = "star";
    // The first read of each folder is enough to answer the question; their follow-up reads stay
    // parked.
    answerRead(pasted);
    answerRead(symbol);
    EXPECT_EQ(provider->hasCustomFinderFolderIcon(Url::fileURL("/A")), true);
    EXPECT_EQ(provider->hasCustomFinderFolderIcon(Url::fileURL("/B")), false);
}

} // namespace
} // namespace zelmar
