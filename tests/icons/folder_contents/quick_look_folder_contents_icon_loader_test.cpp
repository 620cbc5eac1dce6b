#include "icons/folder_contents/quick_look_folder_contents_icon_loader.h"

#include "support/icons/held_quick_look.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::HeldQuickLook;
using Answer = std::shared_ptr<std::optional<std::optional<NativeIconResult>>>;

// Answers every load with one fixed result, and writes down what it was asked and when.
class RecordingFallback final : public NativeIconLoading {
public:
    // Keeps a reference to the caller's list, so that list must outlive this object. Sharing it
    // puts fallback entries in one sequence with the fixture's start and stop entries.
    explicit RecordingFallback(std::vector<std::string>& events) : events_(events) {}

    // The "plain" prefix tells this overload apart from the folder-aware one in the shared list,
    // so a test can see which of the two the loader forwarded to.
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t, bool) override {
        events_.push_back("plain " + request.description());
        co_return answer;
    }
    // Keeps the metadata as well as the event, since the event text holds just the request's
    // description and could not show that the metadata arrived unchanged.
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t,
                                                   FolderContentsIconMetadata metadata) override {
        events_.push_back("folder-aware " + request.description());
        seen.push_back(metadata);
        co_return answer;
    }

    // A test can reset this to make the fallback answer none. The fixed rendering key marks a
    // result as coming from here and not from a thumbnail.
    std::optional<NativeIconResult> answer =
        NativeIconResult{Image::empty({1, 1}), {}, {}, {}, {}, {}, "#nativeIcon:fallback"};
    std::vector<FolderContentsIconMetadata> seen;

private:
    std::vector<std::string>& events_;
};

// The parameters are taken by value because the body runs later, when the executor is pumped, and
// they must live in the coroutine's frame until then. The answer is written after the inner load
// returns, so an empty outer optional means the load has not finished, and an empty inner one
// means it finished without an icon.
Task<void> load(std::shared_ptr<NativeIconLoading> loader, NativeIconRequest request,
                FolderContentsIconMetadata metadata, Answer answer) {
    *answer = co_await loader->loadIcon(std::move(request), 32, std::move(metadata));
}

// The bool as third argument selects the overload without folder metadata.
Task<void> loadPreferringLargest(std::shared_ptr<NativeIconLoading> loader, Answer answer) {
    *answer = co_await loader->loadIcon(NativeIconRequest::file(Url::fileURL("/Users/u/a.txt")), 16, true);
}

class QuickLookFolderContentsIconLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fallback = std::make_shared<RecordingFallback>(events);
        QuickLookFolderContentsIconLoader::Services services;
        services.fallback = fallback;
        // Reads accessStarts when called, not when the closure is made, so a test can change the
        // outcome between two loads of the same loader.
        services.resourceAccess.start = [this](const Url& url) {
            events.push_back("start " + url.path());
            return accessStarts;
        };
        services.resourceAccess.stop = [this](const Url& url) { events.push_back("stop " + url.path()); };
        // Counts the call and hands the icon back unchanged, so size checks on the result still
        // see the image that came from the thumbnail.
        services.transform = [this](const Image& icon, const Url&, std::int64_t,
                                    const std::optional<FolderContentsIconMetadata>&) {
            ++transforms;
            return icon;
        };
        services.generate = QuickLookFolderContentsIconLoader::generateWith(quickLook);
        services.main = &main;
        services.workQueue = &work;
        loader = std::make_shared<QuickLookFolderContentsIconLoader>(std::move(services));
    }

    // Puts a fresh answer in place before spawning, so a value left by an earlier load cannot be
    // mistaken for this one. It settles before returning, so a folder request is by then already
    // waiting at Quick Look. Tests drop the returned handle and still receive their answers, so
    // dropping it does not cancel the load.
    TaskHandle<void> start(NativeIconRequest request, FolderContentsIconMetadata metadata) {
        answer = std::make_shared<std::optional<std::optional<NativeIconResult>>>();
        TaskHandle<void> handle = spawn(caller, load(loader, std::move(request), std::move(metadata), answer));
        settle();
        return handle;
    }
    // Work on one executor can post to another, so a single pass is not enough. The sum runs all
    // four in each round, with no short cut as || would give, and the loop ends after a round in
    // which none had anything to run.
    void settle() {
        while (caller.runUntilIdle() + main.runUntilIdle() + work.runUntilIdle() + quickLookThread.runUntilIdle() > 0) {
        }
    }

    // The directory hint makes the URL a folder's. The access URL is separate from the folder
    // itself and is left out unless a test wants access to be claimed.
    static NativeIconRequest folderRow(std::optional<Url> access = std::nullopt) {
        return NativeIconRequest::file(Url::fileURL("/Users/u/Projects", DirectoryHint::isDirectory),
                                       std::move(access));
    }
    static FolderContentsIconMetadata folderMetadata() { return FolderContentsIconMetadata::folder({}); }

    // These come before the objects that point to them, and events before the fallback that refers
    // to it. Members are destroyed in reverse order, so the loader and fallback members go first.
    ManualExecutor caller{"caller"};
    ManualExecutor main;
    ManualExecutor work{"native icons"};
    ManualExecutor quickLookThread{"quick look"};
    std::shared_ptr<HeldQuickLook> quickLook = std::make_shared<HeldQuickLook>(quickLookThread);
    std::vector<std::string> events;
    bool accessStarts = true;
    // Adds up over all loads of one test and is not reset between rounds.
    int transforms = 0;
    std::shared_ptr<RecordingFallback> fallback;
    std::shared_ptr<QuickLookFolderContentsIconLoader> loader;
    Answer answer;
};

// Quick Look is used when the request is for a file and the metadata is a folder's. The first row
// has a file with ordinary metadata, the second has folder metadata without a file, and the third
// has neither in the needed form.
TEST_F(QuickLookFolderContentsIconLoaderTest, RowsQuickLookDoesNotDrawGoToTheFallbackUnchanged) {
    struct Case {
        const char* name;
        NativeIconRequest request;
        FolderContentsIconMetadata metadata;
    };
    const Case cases[] = {
        {"a document row", NativeIconRequest::file(Url::fileURL("/Users/u/a.txt")),
         FolderContentsIconMetadata::ordinary()},
        {"a generic folder request", NativeIconRequest::generic(NativeGenericIconKind::document), folderMetadata()},
        {"an application request", NativeIconRequest::application("com.example.app", {}),
         FolderContentsIconMetadata::prepared({})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so the comparisons below can demand exactly one entry and would
        // catch a second fallback call.
        events.clear();
        fallback->seen.clear();
        (void)start(row.request, row.metadata);
        ASSERT_TRUE(answer->has_value());
        ASSERT_TRUE(answer->value().has_value());
        EXPECT_EQ(answer->value()->renderingKey, "#nativeIcon:fallback");
        EXPECT_EQ(events, std::vector<std::string>{"folder-aware " + row.request.description()});
        EXPECT_EQ(fallback->seen, std::vector<FolderContentsIconMetadata>{row.metadata});
    }
    // Checked once after the loop, because requests pile up over the rows and one from an earlier
    // row would still be there.
    EXPECT_TRUE(quickLook->requests.empty());
}

TEST_F(QuickLookFolderContentsIconLoaderTest, AFolderRowIsAnIconModeThumbnailOfItsExactPixelSize) {
    (void)start(folderRow(), folderMetadata());
    ASSERT_EQ(quickLook->requests.size(), 1u);
    const platform::ThumbnailRequest& asked = quickLook->requests.front();
    EXPECT_EQ(asked.url.path(), "/Users/u/Projects");
    // The load asks for 32 pixels. A size of 32 by 32 at scale 1 gives exactly that, while scale 2
    // would give 64.
    EXPECT_EQ(asked.size, (Size{32, 32}));
    EXPECT_EQ(asked.scale, 1);
    EXPECT_EQ(asked.representationTypes, static_cast<std::uint32_t>(platform::ThumbnailRepresentation::icon));
    EXPECT_TRUE(asked.iconMode);
    quickLook->answer(32);
    settle();
    ASSERT_TRUE(answer->has_value() && answer->value().has_value());
    const NativeIconResult& result = *answer->value();
    EXPECT_EQ(result.image.size(), (Size{32, 32}));
    EXPECT_EQ(result.image.representations().front().pixelsWide(), 32);
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // that the key begins with this prefix.
    EXPECT_EQ(result.renderingKey.rfind("#nativeIcon:", 0), 0u);
    EXPECT_FALSE(result.pixelDimension);
    EXPECT_EQ(transforms, 1);
    // No access URL: no access is claimed.
    EXPECT_TRUE(events.empty());
}

TEST_F(QuickLookFolderContentsIconLoaderTest, AccessIsHeldWhileQuickLookRunsAndGivenBackOnlyWhenClaimed) {
    const Url access = Url::fileURL("/Users/u", DirectoryHint::isDirectory);
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "access claimed" : "access refused");
        events.clear();
        accessStarts = starts;
        (void)start(folderRow(access), folderMetadata());
        // The request list is kept over both rounds: one request after the first and two after the
        // second. The second count also shows that refused access does not stop the thumbnail from
        // being asked for.
        EXPECT_EQ(quickLook->requests.size(), starts ? 1u : 2u);
        // Quick Look has not answered yet, so a stop entry here would mean that access ended while
        // the thumbnail was still being made.
        EXPECT_EQ(events, std::vector<std::string>{"start /Users/u"});
        quickLook->answer(32);
        settle();
        std::vector<std::string> expected{"start /Users/u"};
        // A start that returned false claimed nothing, so a stop for it would be unbalanced.
        if (starts) {
            expected.push_back("stop /Users/u");
        }
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(answer->value().has_value());
    }
}

TEST_F(QuickLookFolderContentsIconLoaderTest, AFailedThumbnailIsLoggedOnceAndAnsweredByTheFallbackAfterAccessEnds) {
    for (const bool fallbackAnswers : {true, false}) {
        SCOPED_TRACE(fallbackAnswers ? "fallback answers" : "fallback answers none");
        events.clear();
        if (!fallbackAnswers) {
            // The reset lasts for the rest of the test, which is why the answering case runs
            // first.
            fallback->answer.reset();
        }
        // Made anew in each round and before the load starts, so the count of one message below
        // covers this load alone.
        const LogCapture log;
        (void)start(folderRow(Url::fileURL("/Users/u", DirectoryHint::isDirectory)), folderMetadata());
        quickLook->fail(platform::quickLookError(platform::QuickLookError::generationFailed, "no thumbnail"));
        settle();
        ASSERT_EQ(log.messages().size(), 1u);
        // Compares just the beginning of the message, so the error's wording after its domain and
        // code is free to vary.
        EXPECT_EQ(log.messages().front().rfind("Could not generate folder contents icon for /Users/u/Projects at 32 "
                                               "pixels: Error Domain=QLThumbnailErrorDomain Code=0",
                                               0),
                  0u)
            << log.messages().front();
        // The stop entry comes before the fallback entry: access is given back first. The
        // fallback's description is built from the same request, access URL included.
        EXPECT_EQ(events, (std::vector<std::string>{
                              "start /Users/u", "stop /Users/u",
                              "folder-aware " +
                                  folderRow(Url::fileURL("/Users/u", DirectoryHint::isDirectory)).description()}));
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(answer->value().has_value(), fallbackAnswers);
    }
}

TEST_F(QuickLookFolderContentsIconLoaderTest, ACancelledLoadAnswersNoneWithoutLogOrFallback) {
    enum class Outcome { cancelledBefore, thumbnailArrives, thumbnailFails };
    for (const Outcome outcome : {Outcome::cancelledBefore, Outcome::thumbnailArrives, Outcome::thumbnailFails}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        events.clear();
        // Requests from earlier rounds stay in the list, so this round is measured against the
        // count at its beginning.
        const std::size_t asked = quickLook->requests.size();
        const LogCapture log;
        answer = std::make_shared<std::optional<std::optional<NativeIconResult>>>();
        // Spawned directly because start() settles before it returns, which would leave no moment
        // to cancel a load that has not begun.
        TaskHandle<void> handle = spawn(caller, load(loader, folderRow(), folderMetadata(), answer));
        if (outcome == Outcome::cancelledBefore) {
            handle.cancel();
            settle();
            EXPECT_EQ(quickLook->requests.size(), asked);
        } else {
            settle();
            ASSERT_EQ(quickLook->requests.size(), asked + 1);
            handle.cancel();
            // Checked before settling, so the cancellation has to reach Quick Look within the
            // cancel call itself and not through posted work.
            EXPECT_FALSE(quickLook->cancelled.empty());
            // Quick Look may still deliver after being cancelled, either an icon or its own
            // cancelled error. Both must end in none, and the error must not be logged as a failed
            // thumbnail.
            if (outcome == Outcome::thumbnailArrives) {
                quickLook->answer(32);
            } else {
                quickLook->fail(platform::quickLookError(platform::QuickLookError::cancelled, "cancelled"));
            }
            settle();
        }
        // The outer value shows that the load finished and did not hang; the inner one, empty,
        // shows that it answered none.
        ASSERT_TRUE(answer->has_value());
        EXPECT_FALSE(answer->value().has_value());
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(log.messages().empty());
        EXPECT_EQ(transforms, 0);
    }
}

TEST_F(QuickLookFolderContentsIconLoaderTest, TwoLoadsOfOneFolderCarryTheirOwnRenderingKeys) {
    std::vector<std::string> keys;
    for (int round = 0; round < 2; ++round) {
        (void)start(folderRow(), folderMetadata());
        quickLook->answer(32);
        settle();
        keys.push_back(answer->value()->renderingKey);
    }
    // Folder, size and metadata are the same in both rounds, so the keys cannot be derived from
    // those inputs alone.
    EXPECT_NE(keys[0], keys[1]);
}

TEST_F(QuickLookFolderContentsIconLoaderTest, ThePlainAndPreferenceLoadsAreTheFallbacks) {
    // Has its own answer because start() goes through the folder-aware overload.
    auto plain = std::make_shared<std::optional<std::optional<NativeIconResult>>>();
    (void)spawn(caller, loadPreferringLargest(loader, plain));
    settle();
    EXPECT_EQ(events, std::vector<std::string>{"plain " +
                                               NativeIconRequest::file(Url::fileURL("/Users/u/a.txt")).description()});
    EXPECT_EQ(plain->value()->renderingKey, "#nativeIcon:fallback");
}

} // namespace
} // namespace zelmar
