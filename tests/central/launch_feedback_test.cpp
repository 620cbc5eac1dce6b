// Launch feedback around the primary action of an application item: which clicks register a
// launch, and which outcomes of the action end it.

#include "support/central/central_model_fixture.h"

#include "central/actions/primary_item_action.h"
#include "foundation/async/spawn.h"
#include "platform/files/file_url_location.h"
#include "running/launch/application_launch_feedback.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar {
namespace {

using test_support::uuidNumber;
using Status = ResolvedItem::Status;
using Application = platform::RunningApplicationRef;

// Checks when a click registers launch feedback for an application and when that feedback ends.
// The fixture gives the model one ApplicationLaunchFeedback and replaces the router's launch call
// with one that notes the path and answers with the preset outcome in opening. openAs turns that
// outcome into a task; it takes the value by copy, so the coroutine owns what it returns later.
// The tests go through makeLaunchFeedbackRequest or performPrimaryAction and then ask the same
// feedback object whether the URL is launching.
Task<Expected<Application, Error>> openAs(Expected<Application, Error> outcome) {
    co_return outcome;
}

class LaunchFeedbackTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        ApplicationLaunchFeedback::Environment feedbackEnvironment;
        feedbackEnvironment.main = &executor;
        feedbackEnvironment.clock = &clock;
        feedbackEnvironment.wallNow = [this] { return world->wallNow(); };
        feedbackEnvironment.files = host.fileSystem;
        feedbackEnvironment.runningApplications = host.runningApplications;
        // Made before the store is set up because the callback below puts feedback.get() into the
        // model's environment.
        feedback = ApplicationLaunchFeedback::make(std::move(feedbackEnvironment));
        useRecordingItemStore([this](ZelmarModelEnvironment& environment) {
            // A raw pointer: the fixture keeps ownership, so the feedback has to outlive the
            // model.
            environment.applicationLaunchFeedback = feedback.get();
            environment.fileURLsReferToSameItem = [files = host.fileSystem](const Url& a, const Url& b) {
                return fileURLsReferToSameItem(*files, a, b);
            };
            // Reads opening at the time of each call, so a test can let one action fail and the
            // next succeed without building a new model.
            environment.router.fileOperations.launchOrActivateApplication = [this](Url url) {
                launched.push_back(url.path());
                return openAs(opening);
            };
        });
        PaletteConfiguration apps = palette(1, "Apps", recordOf(1));
        apps.items = {applicationItem(10, "Notes"), applicationItem(11, "Browser")};
        apps.clampSectionsToItems();
        store->setPalettes({apps});
        executor.runUntilIdle();
        makeModel();
    }

    // The model goes first because its environment points at the feedback without owning it. The
    // base class then tears down what both were built on.
    void TearDown() override {
        model.reset();
        feedback.reset();
        CentralModelTest::TearDown();
    }

    // The identifier must belong to a bundle installed in the simulated world, since the lookup
    // result is dereferenced directly.
    Url bundleURL(const std::string& bundleIdentifier) const {
        return Url::fileURL(world->apps().bundle(bundleIdentifier)->path.string(), DirectoryHint::isDirectory);
    }
    // The stored item, resolved to `url`.
    ResolvedItem resolved(int number, const Url& url, Status status = Status::resolved) const {
        const std::optional<PaletteConfiguration> stored = store->palette(uuidNumber(1));
        for (const PaletteItem& item : stored->items) {
            if (item.id == uuidNumber(number)) {
                ResolvedItem result{item, url};
                result.status = status;
                return result;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a placeholder item is
        // still returned.
        ADD_FAILURE() << "no item " << number;
        return ResolvedItem{PaletteItem{}, url};
    }
    bool isLaunching(const Url& url) const { return feedback->isLaunchingApplication(url, false); }

    std::shared_ptr<ApplicationLaunchFeedback> feedback;
    // Starts as an error, so a launch through the router fails until a test assigns a running
    // application.
    Expected<Application, Error> opening = unexpected(Error::posix(1));
    std::vector<std::string> launched;
};

TEST_F(LaunchFeedbackTest, OnlyAnApplicationAboutToLaunchInTheForegroundGetsALaunch) {
    // Browser is running from here on and serves the rows about running applications; Notes is
    // never started in this test.
    launch("com.example.Browser");
    const Url notes = bundleURL("com.example.Notes");
    const Url browser = bundleURL("com.example.Browser");
    const std::filesystem::path link = world->apps().bundle("com.example.Browser")->path.parent_path() / "Link.app";
    std::filesystem::create_directory_symlink(world->apps().bundle("com.example.Browser")->path, link);

    ResolvedItem background = resolved(10, notes);
    background.applicationLaunchesInBackground = true;
    // Keeps the URL of the stopped application that does get a launch, so the item's kind is the
    // one difference that can refuse it.
    ResolvedItem file = resolved(10, notes);
    file.item.edit().kind = PaletteItemKind::file;
    // The first row alone expects a launch. The last two rows reach the running Browser by other
    // paths: "Browser.app/../Browser.app" steps out of the bundle and back in, and Link.app is a
    // symbolic link to it. Comparing path strings would take both for stopped applications.
    const struct {
        const char* name;
        ResolvedItem item;
        bool launches;
    } cases[] = {
        {"a stopped application", resolved(10, notes), true},
        {"one that launches in the background", background, false},
        {"an item that is not an application", file, false},
        {"one whose action is unavailable", resolved(10, notes, Status::authorizationRequired), false},
        {"a running application", resolved(11, browser), false},
        {"a running application by another spelling",
         resolved(11, Url::fileURL(browser.path() + "/../Browser.app", DirectoryHint::isDirectory)), false},
        {"a running application through a symbolic link",
         resolved(11, Url::fileURL(link.string(), DirectoryHint::isDirectory)), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The returned request and the feedback's own state must agree: a refused click yields no
        // request and leaves nothing registered.
        const auto request = primary_action::makeLaunchFeedbackRequest(*model, test.item);
        EXPECT_EQ(request.has_value(), test.launches);
        EXPECT_EQ(isLaunching(test.item.url), test.launches);
        // Four rows share the Notes URL, so a launch left over from the first would make
        // isLaunching true for the next three. Rows that were refused pass an empty request here.
        feedback->endLaunch(request);
    }
}

TEST_F(LaunchFeedbackTest, AFailedActionEndsTheLaunchItRegisteredAndASuccessfulOneLeavesItRunning) {
    const Url notes = bundleURL("com.example.Notes");
    // No request is passed in, so the action registers a launch of its own. opening still holds
    // the error, which makes the router call fail.
    spawn(executor, primary_action::performPrimaryAction(model, resolved(10, notes), uuidNumber(1), recordOf(1), 0,
                                                         std::nullopt));
    executor.runUntilIdle();
    ASSERT_EQ(launched, std::vector<std::string>{notes.path()});
    EXPECT_FALSE(isLaunching(notes)) << "the failed launch ended its feedback";
    EXPECT_TRUE(feedback->launches().empty());

    platform::sim::LaunchOptions later;
    // Leaves the process running but not yet finished launching, which is the state in which
    // feedback should go on.
    later.finishesLaunchingLater = true;
    const auto pid = world->apps().launch("com.example.Notes", later);
    ASSERT_TRUE(pid.has_value());
    executor.runUntilIdle();
    // From here on the router answers with this running application, so the next action succeeds.
    opening = host.runningApplications->runningApplication(*pid);
    // The click's own request, made before the action as the palette view makes it.
    ResolvedItem item = resolved(10, notes);
    const auto request = feedback->beginLaunch(notes);
    ASSERT_TRUE(request);
    spawn(executor, primary_action::performPrimaryAction(model, item, uuidNumber(1), recordOf(1), 0, request));
    executor.runUntilIdle();
    // One path from the failed action and one from the successful one. The launch made directly in
    // the simulated world bypasses the router and is not counted.
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_TRUE(isLaunching(notes)) << "the launch runs on until the application has started";
}

} // namespace
} // namespace zelmar
