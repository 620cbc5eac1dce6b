/*
 * Drives the provider through two hand-run executors: loads run on one, and their results are
 * taken in on the other, which stands for the main thread. Since a test decides when each queue
 * runs, it can stop between a finished load and its arrival and discard, ask again or destroy the
 * provider there. ScriptedLoads replaces the real loader with a table and records its calls, while
 * the fixture records announced identities. A launch is known by process identifier and launch
 * ordinal together.
 */
#include "icons/providers/wine/zelmar_vek_wine_application_icon_provider.h"

#include "icons/providers/zelmar_vek_portable_executable_icon.h"

#include "platform/linux/images/linux_image_codec.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/icons/windows_program_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace zelmar {
namespace {

using Provider = ZelmarVekWineApplicationIconProvider;
using Result = ZelmarVekWineIconLoadResult;

// The ICO bytes of a Windows program whose icon is one colour.
Bytes icoOfColour(PremultipliedPixel colour, int width = 32, int height = 32) {
    // The colour goes through a PNG, a Windows executable and the icon extractor, so the provider
    // has to decode a real ICO file and not a shortcut made for the test.
    const platform::linux_host::LinuxImageCodec codec;
    const Bytes png = *codec.encodePNG(*ImageRepresentation::filled(width, height, colour));
    return *ZelmarVekPortableExecutableIcon::extractICO(test_support::windowsExecutableWithIcon(png));
}

// Loads answered from a table by process identifier, noting each call and where it ran.
class ScriptedLoads {
public:
    // Keeps a reference, so the executor has to outlive this object.
    explicit ScriptedLoads(const Executor& loads) : loads_(loads) {}

    Provider::Loader loader() {
        // The function holds a bare pointer to this object, which must therefore outlive the
        // provider and any load still queued.
        return [this](std::int32_t pid) {
            const std::lock_guard lock(mutex_);
            calls.push_back(pid);
            // Sticky: one call off the load queue keeps it true for the rest of the test.
            ranOffTheLoadQueue = ranOffTheLoadQueue || !loads_.isCurrent();
            const auto found = results.find(pid);
            // A process identifier missing from the table ends as not applicable, so a test
            // scripts only the loads whose result matters.
            return found == results.end() ? Result::notApplicable() : found->second;
        };
    }

    std::map<std::int32_t, Result> results;
    std::vector<std::int32_t> calls;
    bool ranOffTheLoadQueue = false;

private:
    const Executor& loads_;
    std::mutex mutex_;
};

class WineApplicationIconProviderTest : public ::testing::Test {
protected:
    WineApplicationIconProviderTest() {
        provider_->iconDidChange = [this](const std::optional<ApplicationIconCacheIdentity>& identity) {
            announced_.push_back(identity);
        };
    }

    // Carries no URL, only the launch, so the expected identity is the one built from the same two
    // numbers. The ordinal separates launches that reuse a process identifier.
    static ApplicationIconRequest request(std::int32_t pid, std::uint64_t ordinal = 1) {
        return {std::nullopt, std::nullopt, pid, ordinal};
    }
    static std::optional<ApplicationIconCacheIdentity> identity(std::int32_t pid, std::uint64_t ordinal = 1) {
        return ApplicationIconCacheIdentity::process(pid, ordinal);
    }
    // A finished load queues work on the main executor, and that work may queue more, so both run
    // until a whole round does nothing. The sum runs both queues in each round, where a logical
    // "or" could skip the second.
    void settle() {
        while (loads_.runUntilIdle() + main_.runUntilIdle() > 0) {
        }
    }

    // The order of these members matters: the provider is given pointers to both executors and a
    // loader that points into scripted_, so they are built before it and destroyed after it.
    ManualExecutor main_{"main"};
    ManualExecutor loads_{"loads"};
    ScriptedLoads scripted_{loads_};
    std::unique_ptr<Provider> provider_ = std::make_unique<Provider>(
        scripted_.loader(), true,
        Provider::Environment{&loads_, &main_, std::make_shared<platform::linux_host::LinuxImageCodec>()});
    std::vector<std::optional<ApplicationIconCacheIdentity>> announced_;
};

TEST_F(WineApplicationIconProviderTest, RequestsWithoutALaunchGetNothingAndStartNothing) {
    // A process without an ordinal, an ordinal without a process, and neither. The application URL
    // in the first does not make up for the missing ordinal.
    for (const ApplicationIconRequest& partial :
         {ApplicationIconRequest{Url::fileURL("/Applications/Mail.app"), std::nullopt, 42, std::nullopt},
          ApplicationIconRequest{std::nullopt, std::nullopt, std::nullopt, 7}, ApplicationIconRequest{}}) {
        EXPECT_FALSE(provider_->icon(partial));
        EXPECT_TRUE(provider_->isIconSettled(partial));
        provider_->discardIcon(partial);
    }
    // Runs whatever might have been queued; without it an unwanted load would go unnoticed, as
    // calls are recorded only when a load runs.
    settle();
    EXPECT_TRUE(scripted_.calls.empty());
}

TEST_F(WineApplicationIconProviderTest, OneLoadPerLaunchServesItsIconUnderTheProcessIdentity) {
    scripted_.results.emplace(42, Result::icon(icoOfColour({0, 200, 0, 255}), Url::fileURL("/c/app.exe")));
    EXPECT_FALSE(provider_->icon(request(42)));
    EXPECT_FALSE(provider_->isIconSettled(request(42)));
    EXPECT_FALSE(provider_->isIconSettled(request(42))) << "joined, still loading";
    EXPECT_TRUE(scripted_.calls.empty()) << "nothing runs on the caller's turn";
    // Runs the load alone. Its result now waits on the main executor, so no announcement may have
    // been made yet.
    loads_.runUntilIdle();
    EXPECT_TRUE(announced_.empty()) << "the result waits for the main thread";
    settle();
    EXPECT_EQ(scripted_.calls, (std::vector<std::int32_t>{42}));
    EXPECT_FALSE(scripted_.ranOffTheLoadQueue);
    EXPECT_EQ(announced_, (std::vector{identity(42)}));

    const std::optional<ProvidedApplicationIcon> icon = provider_->icon(request(42));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->cacheIdentity, *identity(42));
    EXPECT_EQ(icon->image.size(), (Size{32, 32}));
    EXPECT_EQ(rasterized(icon->image, 32, 32)->pixel(16, 16), (PremultipliedPixel{0, 200, 0, 255}));
    // The body starts at 6.25 of 64 points, which is 3.125 of 32, so column 1 lies in the clear
    // margin.
    EXPECT_EQ(rasterized(icon->image, 32, 32)->pixel(1, 16).alpha, 0) << "fitted into the icon's body";
    EXPECT_TRUE(provider_->isIconSettled(request(42)));

    EXPECT_FALSE(provider_->icon(request(42, 2))) << "a later launch under the same identifier";
    settle();
    // The same process identifier is loaded a second time because the ordinal differs, and both
    // icons stay available afterwards.
    EXPECT_EQ(scripted_.calls, (std::vector<std::int32_t>{42, 42}));
    EXPECT_TRUE(provider_->icon(request(42)));
    EXPECT_TRUE(provider_->icon(request(42, 2)));
}

TEST_F(WineApplicationIconProviderTest, EveryEndWithoutAnIconMarksTheLaunchFailedOnce) {
    // The ways a load can end without an icon: an error with a message, two silent outcomes, and
    // bytes that arrive but cannot be decoded. The last are a bare ICO header that counts no
    // images.
    const struct {
        Result result;
        std::vector<std::string> logged;
    } cases[] = {
        {Result::failure("Mapped WINE executable is too large to inspect at /c/big.exe"),
         {"Mapped WINE executable is too large to inspect at /c/big.exe"}},
        {Result::notApplicable(), {}},
        {Result::noIcon(), {}},
        {Result::icon(Bytes{0, 0, 1, 0, 0, 0}, Url::fileURL("/c/broken.exe")),
         {"Could not decode the WINE application icon from /c/broken.exe"}},
    };
    // Each case takes a process identifier of its own, so the failure remembered for one cannot
    // answer for the next.
    std::int32_t pid = 100;
    for (const auto& test : cases) {
        const LogCapture logs;
        announced_.clear();
        scripted_.calls.clear();
        scripted_.results.insert_or_assign(pid, test.result);
        (void)provider_->icon(request(pid));
        settle();
        EXPECT_EQ(logs.messages("items"), test.logged) << pid;
        EXPECT_EQ(announced_, (std::vector{identity(pid)})) << pid;
        EXPECT_FALSE(provider_->icon(request(pid))) << pid;
        EXPECT_TRUE(provider_->isIconSettled(request(pid))) << pid;
        // Had the request above started another load, it would run here and raise the count to 2.
        settle();
        EXPECT_EQ(scripted_.calls.size(), 1u) << "a failed launch is not tried again: " << pid;
        // Discarding also clears the remembered failure, not just stored icons, which is what
        // allows the second load.
        provider_->discardIcon(request(pid));
        (void)provider_->icon(request(pid));
        settle();
        EXPECT_EQ(scripted_.calls.size(), 2u) << "discarded, it is tried again: " << pid;
        ++pid;
    }
}

TEST_F(WineApplicationIconProviderTest, DiscardingCancelsTheLoadAndIgnoresItsLateResult) {
    scripted_.results.emplace(42, Result::icon(icoOfColour({0, 0, 200, 255}), Url::fileURL("/c/app.exe")));
    for (const bool all : {false, true}) {
        announced_.clear();
        (void)provider_->icon(request(42));
        // The load is finished and its result queued, so cancelling comes too late to stop it; the
        // result has to be recognised as stale on arrival.
        loads_.runUntilIdle();
        if (all) {
            provider_->discardAllIcons();
        } else {
            provider_->discardIcon(request(42));
        }
        // A new load starts before the discarded one's result reaches the main thread.
        EXPECT_FALSE(provider_->icon(request(42))) << "nothing was kept: " << all;
        // Only the old result can arrive, as the new load has not run. Both belong to the same
        // process and ordinal, so the provider must tell loads apart and not just launches.
        main_.runUntilIdle();
        EXPECT_TRUE(announced_.empty()) << "the discarded load's result is dropped: " << all;
        EXPECT_FALSE(provider_->isIconSettled(request(42))) << "the new load still runs: " << all;
        settle();
        EXPECT_EQ(announced_, (std::vector{identity(42)})) << all;
        EXPECT_TRUE(provider_->icon(request(42))) << "the new load's result is taken in: " << all;
        // Without this the second pass would be served the kept icon and start no load.
        provider_->discardAllIcons();
    }
}

TEST_F(WineApplicationIconProviderTest, TheOldestOfMoreThan256CompletedLaunchesIsForgotten) {
    const Bytes ico = icoOfColour({200, 0, 0, 255}, 4, 4);
    for (std::int32_t pid = 1; pid <= 257; ++pid) {
        scripted_.results.emplace(pid, Result::icon(ico, Url::fileURL("/c/app.exe")));
        (void)provider_->icon(request(pid));
        // Settling after each request makes the launches complete in the order of their numbers,
        // so 1 is the oldest when 257 arrives.
        settle();
    }
    EXPECT_TRUE(provider_->icon(request(2)));
    EXPECT_TRUE(provider_->icon(request(257)));
    scripted_.calls.clear();
    EXPECT_FALSE(provider_->icon(request(1))) << "forgotten";
    settle();
    EXPECT_EQ(scripted_.calls, (std::vector<std::int32_t>{1})) << "and loaded again";
    // Launch 2 was read a moment ago and is still the one dropped: age counts from completion, and
    // reading an icon does not renew it.
    EXPECT_FALSE(provider_->icon(request(2))) << "which pushed out the next oldest";
}

TEST_F(WineApplicationIconProviderTest, LoadsThatOutliveTheProviderDoNothing) {
    scripted_.results.emplace(42, Result::icon(icoOfColour({0, 0, 200, 255}), Url::fileURL("/c/app.exe")));
    (void)provider_->icon(request(42));
    (void)provider_->icon(request(43));
    // Both results, an icon for 42 and nothing for 43, are now queued for the main thread. They
    // are delivered only after the provider is gone, and the recorder in the fixture would show an
    // announcement.
    loads_.runUntilIdle();
    provider_.reset();
    settle();
    EXPECT_TRUE(announced_.empty());
}

} // namespace
} // namespace zelmar
