/*
 * Drives the presenter with fake windows, fake running applications and a manual clock, so
 * answers, activations and timeouts happen when a test says so. The factory hands each window to
 * the presenter and keeps a raw pointer for the test, and the windows write what is asked of them
 * into one shared log. Questions run as tasks on main_: a test answers a window, runs main_ until
 * idle and then reads the result. Activation tests change the frontmost application, which emits a
 * signal, and look in the log for the windows coming forward.
 */
#include "items/file_operations/moves/file_move_conflict_presenter.h"

#include "foundation/async/clocks/manual_clock.h"
#include "support/items/transfer_fixture.h"
#include "support/sim/notice_only_volumes.h"

#include <algorithm>
#include <set>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using test_support::NoticeOnlyVolumes;
using test_support::TransferFixture;
using Active = FileMoveConflictPresenter::ActiveApplication;

constexpr platform::Pid kOwnPid = 500;

// Only the frontmost application and the change signal carry state. The list stays empty and a
// lookup by pid finds nothing, so code under test can learn of an application only by asking for
// the frontmost one.
class FakeApplications final : public platform::RunningApplications {
public:
    std::vector<platform::RunningApplicationRef> runningApplications() const override { return {}; }
    platform::RunningApplicationRef runningApplication(platform::Pid) const override { return nullptr; }
    platform::RunningApplicationRef frontmostApplication() const override { return frontmost_; }
    Signal<>& runningApplicationsChanged() override { return changed_; }

    void activate(platform::RunningApplicationRef application) {
        // The application is stored before the signal fires, because a listener that asks for the
        // frontmost one from its handler has to get the new one.
        frontmost_ = std::move(application);
        changed_.emit();
    }

private:
    platform::RunningApplicationRef frontmost_;
    Signal<> changed_;
};

platform::RunningApplicationRef application(platform::Pid pid, std::optional<std::string> bundleIdentifier) {
    platform::RunningApplication record;
    record.processIdentifier = pid;
    record.bundleIdentifier = std::move(bundleIdentifier);
    return std::make_shared<const platform::RunningApplication>(record);
}

// Windows that record what the presenter asks of them and answer when the test says so. Each one
// removes itself from `alive` when destroyed.
struct WindowLog {
    // One list for both kinds of window and for the fixture's "activate" and "reveal" entries, so
    // a test can check the order between them.
    std::vector<std::string> events;
    // The addresses are only compared, so a test can ask about a window that is already gone
    // without touching it.
    std::set<const void*> alive;
};

class FakeConflictWindow final : public FileMoveConflictWindow {
public:
    FakeConflictWindow(FileMoveConflict conflict, FileMoveConflictCompletion completion, WindowLog& log)
        : conflict(std::move(conflict)), completion_(std::move(completion)), log_(log) {
        log_.alive.insert(this);
    }
    ~FakeConflictWindow() override {
        // A window destroyed with its question still open answers stop, so the waiting task gets a
        // result. After an earlier answer this does nothing, because the completion has been
        // taken.
        answer(FileMoveConflictChoice::stop, false);
        log_.alive.erase(this);
    }
    void bringForward() override { log_.events.push_back("conflict " + conflict.source.lastPathComponent()); }
    void answer(FileMoveConflictChoice choice, bool applyToAll) {
        // The completion is moved out before it is called, so it runs at most once, even if the
        // call leads back into this window.
        if (auto completion = std::exchange(completion_, nullptr)) {
            completion(*this, FileMoveConflictResolution{choice, applyToAll});
        }
    }

    FileMoveConflict conflict;

private:
    FileMoveConflictCompletion completion_;
    WindowLog& log_;
};

// Destroying this window does not call its completion, unlike the conflict window. Only finish
// plays the part of the user closing it.
class FakeIssueWindow final : public FileMoveIssueWindow {
public:
    FakeIssueWindow(FileTransferIssue issue, FileMoveIssueWindowActions actions, WindowLog& log)
        : actions(std::move(actions)), issue_(std::move(issue)), log_(log) {
        log_.alive.insert(this);
    }
    ~FakeIssueWindow() override { log_.alive.erase(this); }
    const FileTransferIssue& issue() const override { return issue_; }
    void update(const FileTransferIssue& issue) override {
        issue_ = issue;
        ++updates;
    }
    void bringForward() override { log_.events.push_back("issue " + issue_.message); }
    void finish() {
        // Emptying the stored completion first makes a second finish a no-op.
        if (auto completion = std::exchange(actions.completion, nullptr)) {
            completion(*this);
        }
    }

    FileMoveIssueWindowActions actions;
    // Counts changes of content after construction, which tells an updated window apart from a
    // newly made one.
    int updates = 0;

private:
    FileTransferIssue issue_;
    WindowLog& log_;
};

// Each call draws a new random id, so a test that needs two issues with the same id has to copy
// one. With the defaults the issue is direct and has no record.
FileTransferIssue issue(std::string message, std::optional<Url> record = std::nullopt,
                        FileTransferIssue::Kind kind = FileTransferIssue::Kind::direct,
                        Url destination = Url::fileURL("/Users/u/Documents/a.txt", DirectoryHint::notDirectory)) {
    return FileTransferIssue{Uuid::random(),    kind,  std::move(destination), std::nullopt,
                             std::move(record), false, std::move(message),     "details"};
}

// The callable and the conflict are taken by value, so they live in the coroutine frame until the
// answer arrives. result is a bare pointer, and its target has to outlive the task.
Task<void> awaitResolution(std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolve,
                           FileMoveConflict conflict, std::optional<FileMoveConflictResolution>* result) {
    *result = co_await resolve(std::move(conflict));
}

class FileMoveConflictPresenterTest : public TransferFixture {
protected:
    FileMoveConflictPresenterTest() {
        // The app is put in front before the presenter exists, so tests begin with the app itself
        // active and with no activation left to react to.
        applications_.activate(application(kOwnPid, "co.orvento.ZelmarVek"));
        presenter_ = FileMoveConflictPresenter::create(
            main_, main_, volumes_, windowFactory(),
            FileMoveConflictPresenter::standardOperations(
                applications_, clock_, kOwnPid, [this] { log_.events.push_back("activate"); },
                [this](std::vector<Url> urls) { log_.events.push_back("reveal " + urls.at(0).path()); }));
    }

    // Ownership of a window passes to the presenter with the returned pointer. The vectors keep
    // raw pointers in order of creation and are not trimmed when a window closes, so their size
    // counts the windows ever made, and an entry may be dereferenced only while its window lives.
    FileMoveWindowFactory windowFactory() {
        FileMoveWindowFactory factory;
        factory.makeConflictWindow = [this](FileMoveConflict conflict, FileMoveConflictCompletion completion) {
            auto window = std::make_unique<FakeConflictWindow>(std::move(conflict), std::move(completion), log_);
            conflictWindows_.push_back(window.get());
            return window;
        };
        factory.makeIssueWindow = [this](FileTransferIssue issue, FileMoveIssueWindowActions actions) {
            auto window = std::make_unique<FakeIssueWindow>(std::move(issue), std::move(actions), log_);
            issueWindows_.push_back(window.get());
            return window;
        };
        return factory;
    }

    FileMoveConflict conflict(const std::string& name) const {
        return FileMoveConflict{url("src/" + name), url("dst/" + name), 1, std::nullopt, std::nullopt};
    }
    std::optional<FileMoveConflictResolution>& ask(const std::string& name) {
        return ask(presenter_->resolveMoveConflictOperation(), name);
    }
    // Starts the question as a task and runs main_ until idle, so a window that is due is open on
    // return while the answer may still be empty. The returned reference survives later calls that
    // grow answers_, because each optional has its own heap allocation.
    std::optional<FileMoveConflictResolution>&
    ask(std::function<Task<FileMoveConflictResolution>(FileMoveConflict)> resolve, const std::string& name) {
        answers_.push_back(std::make_unique<std::optional<FileMoveConflictResolution>>());
        spawn(main_, awaitResolution(std::move(resolve), conflict(name), answers_.back().get()));
        main_.runUntilIdle();
        return *answers_.back();
    }
    // The log is cleared first, so a following broughtForward speaks of this activation alone.
    void activate(platform::RunningApplicationRef application) {
        log_.events.clear();
        applications_.activate(std::move(application));
    }
    bool broughtForward() const {
        return std::find(log_.events.begin(), log_.events.end(), "activate") != log_.events.end();
    }
    // Both files stay in place and nothing finishes the move, so the saved record is a leftover
    // for the recovery scan to find.
    FileMoveRecoveryRecord leftBehind(const std::string& name) {
        write("src/" + name, "new");
        write("dst/" + name, "old");
        auto record = store_.prepare(url("src/" + name), url("dst/" + name));
        EXPECT_TRUE(record);
        // Written by an earlier run, so the review reports it.
        record->sessionID = Uuid::random();
        EXPECT_TRUE(store_.save(*record));
        return *record;
    }

    // Measures recovery scans by the recorded listings of the registry folder. The count covers
    // the whole test so far, so callers compare it with an earlier value.
    std::size_t registryListings() const {
        const auto calls = files_.calls();
        return static_cast<std::size_t>(
            std::count(calls.begin(), calls.end(), "listDirectory " + store_.root().path()));
    }

    const platform::RunningApplicationRef finder_ = application(100, "com.apple.finder");
    const platform::RunningApplicationRef other_ = application(200, "com.example.editor");
    const platform::RunningApplicationRef zelmar_ = application(kOwnPid, "co.orvento.ZelmarVek");

    ManualClock clock_;
    NoticeOnlyVolumes volumes_;
    FakeApplications applications_;
    WindowLog log_;
    std::vector<FakeConflictWindow*> conflictWindows_;
    std::vector<FakeIssueWindow*> issueWindows_;
    std::vector<std::unique_ptr<std::optional<FileMoveConflictResolution>>> answers_;
    // Declared last and therefore released first, while the log, the clock and the fake
    // applications that it was built on still exist.
    std::shared_ptr<FileMoveConflictPresenter> presenter_;
};

TEST(FileMoveConflictPresenterClassification, ClassifiesByProcessThenBundleIdentifier) {
    struct Case {
        platform::Pid pid;
        std::optional<std::string> bundleIdentifier;
        Active expected;
    };
    // The pid decides before the identifier, so the first row is the app itself although it
    // carries the Finder's identifier. With another pid the whole identifier has to match,
    // ignoring case: com.apple.finder.helper merely begins with it and counts as other, as does a
    // missing identifier.
    const Case cases[] = {
        {kOwnPid, "com.apple.finder", Active::zelmar},
        {kOwnPid, std::nullopt, Active::zelmar},
        {7, std::nullopt, Active::other},
        {7, "com.apple.finder", Active::finder},
        {7, "COM.Apple.Finder", Active::finder},
        {7, "com.apple.finder.helper", Active::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileMoveConflictPresenter::classify(*application(c.pid, c.bundleIdentifier), kOwnPid), c.expected)
            << c.pid << " " << c.bundleIdentifier.value_or("(none)");
    }
}

TEST_F(FileMoveConflictPresenterTest, ResolveOpensAWindowInFrontAndAnswersOnceWithTheUsersResolution) {
    auto& answer = ask("a.txt");
    ASSERT_EQ(conflictWindows_.size(), 1u);
    // The app is activated before its window is fronted.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"activate", "conflict a.txt"}));
    EXPECT_FALSE(answer);

    FakeConflictWindow* window = conflictWindows_[0];
    window->answer(FileMoveConflictChoice::replace, true);
    // The window leaves the count at once but is freed only when main_ runs again. Freeing it here
    // would destroy the object whose callback is still on the stack.
    EXPECT_EQ(presenter_->conflictWindowCount(), 0u);
    EXPECT_TRUE(log_.alive.count(window)) << "dropped only after its own callback returned";
    main_.runUntilIdle();
    EXPECT_EQ(answer, (FileMoveConflictResolution{FileMoveConflictChoice::replace, true}));
    EXPECT_FALSE(log_.alive.count(window));
}

TEST_F(FileMoveConflictPresenterTest, ConcurrentConflictsOpenSideBySideWindowsThatAnswerIndependently) {
    auto& first = ask("a.txt");
    auto& second = ask("b.txt");
    ASSERT_EQ(presenter_->conflictWindowCount(), 2u);

    // The later window is answered first, so a result has to reach its own question and not the
    // oldest one waiting.
    conflictWindows_[1]->answer(FileMoveConflictChoice::skip, false);
    main_.runUntilIdle();
    EXPECT_EQ(second, (FileMoveConflictResolution{FileMoveConflictChoice::skip, false}));
    EXPECT_FALSE(first);
    conflictWindows_[0]->answer(FileMoveConflictChoice::keepBoth, false);
    main_.runUntilIdle();
    EXPECT_EQ(first, (FileMoveConflictResolution{FileMoveConflictChoice::keepBoth, false}));
}

TEST_F(FileMoveConflictPresenterTest, AnOpenConflictAnswersStopWhenThePresenterGoes) {
    // Taken while the presenter lives and called again after it is gone, so the operation must not
    // rely on the presenter still existing.
    auto resolve = presenter_->resolveMoveConflictOperation();
    auto& answer = ask("a.txt");
    // The open question has to end with stop here, or its task would wait for a window that no
    // longer exists.
    presenter_.reset();
    main_.runUntilIdle();
    EXPECT_EQ(answer, (FileMoveConflictResolution{FileMoveConflictChoice::stop, false}));

    auto& late = ask(resolve, "b.txt");
    EXPECT_EQ(late, (FileMoveConflictResolution{FileMoveConflictChoice::stop, false}));
}

TEST_F(FileMoveConflictPresenterTest, EachIssueKeyGetsOneWindowForTheWholeProcess) {
    const Url record = Url::fileURL("/registry/one.json", DirectoryHint::notDirectory);
    // Differs from the first URL only by a "./" step, which must not count when records are
    // compared.
    const Url sameRecord = Url::fileURL("/registry/./one.json", DirectoryHint::notDirectory);
    const Url destination = Url::fileURL("/Users/u/b.txt", DirectoryHint::notDirectory);
    // Five issues give three windows: the first two share a record, the next two are interruptions
    // with one destination, and the last is keyed by its id. A repeated key replaces the content
    // without fronting the window, so the log holds three openings and not five.
    presenter_->presentIssues({issue("first", record), issue("second", sameRecord),
                               issue("interrupted", std::nullopt, FileTransferIssue::Kind::interrupted, destination),
                               issue("again", std::nullopt, FileTransferIssue::Kind::interrupted, destination),
                               issue("by id")});
    ASSERT_EQ(issueWindows_.size(), 3u);
    EXPECT_EQ(issueWindows_[0]->issue().message, "second");
    EXPECT_EQ(issueWindows_[0]->updates, 1);
    EXPECT_EQ(issueWindows_[1]->issue().message, "again");
    EXPECT_EQ(log_.events, (std::vector<std::string>{"activate", "issue first", "activate", "issue interrupted",
                                                     "activate", "issue by id"}));

    issueWindows_[0]->finish();
    main_.runUntilIdle();
    presenter_->presentIssues({issue("third", record)});
    EXPECT_EQ(issueWindows_.size(), 3u) << "a closed key is not shown again";
    // Three windows were made and one was closed, so two are open.
    EXPECT_EQ(presenter_->issueWindowCount(), 2u);
}

TEST_F(FileMoveConflictPresenterTest, IssueWithoutRecordOrInterruptionIsKeyedByItsId) {
    const auto one = issue("one");
    // The copy keeps the id and changes only the message, so it updates the first window. The
    // third issue has the same destination but an id of its own and gets a second window, so the
    // destination plays no part for this kind.
    auto copy = one;
    copy.message = "copy";
    presenter_->presentIssues({one, copy, issue("other")});
    ASSERT_EQ(issueWindows_.size(), 2u);
    EXPECT_EQ(issueWindows_[0]->issue().message, "copy");
}

TEST_F(FileMoveConflictPresenterTest, RevealDisarmsTheLateFinderDeadlineAndReveals) {
    presenter_->presentIssues({issue("one")});
    auto done = presenter_->beginFinderItemAction(FinderActivation::activatesFinder);
    ASSERT_TRUE(done);
    (*done)();
    issueWindows_[0]->actions.revealItems({Url::fileURL("/Users/u/Recovery", DirectoryHint::isDirectory)});
    EXPECT_EQ(log_.events.back(), "reveal /Users/u/Recovery");

    // One second is still inside the deadline that the completed action armed, so the Finder would
    // bring the window forward here if the reveal had not cancelled it.
    clock_.advance(1s);
    activate(finder_);
    EXPECT_FALSE(broughtForward());
}

TEST_F(FileMoveConflictPresenterTest, RecoveryReviewShowsLeftoversUpdatesOpenWindowsAndRetiresResolvedRecords) {
    const auto record = leftBehind("one.txt");
    // The second start must add nothing: one window opens, and the count of one update after the
    // mount leaves no room for an update from a repeated start.
    presenter_->startRecoveryReview(store_);
    presenter_->startRecoveryReview(store_);
    main_.runUntilIdle();
    ASSERT_EQ(issueWindows_.size(), 1u);
    EXPECT_EQ(issueWindows_[0]->issue().recoveryRecordURL, store_.recordURL(record));

    volumes_.mount();
    main_.runUntilIdle();
    EXPECT_EQ(issueWindows_.size(), 1u);
    EXPECT_EQ(issueWindows_[0]->updates, 1) << "a rescan updates the open window";

    // This refers into the window itself, so it must not be used once the window has finished and
    // main_ has run.
    auto& actions = issueWindows_[0]->actions;
    ASSERT_TRUE(actions.resolveRecord(*issueWindows_[0]->issue().recoveryRecordURL));
    EXPECT_FALSE(exists("registry/" + record.id.uuidString() + ".json"));
    issueWindows_[0]->finish();
    main_.runUntilIdle();

    leftBehind("two.txt");
    const auto listingsBefore = registryListings();
    // The first mount starts a scan, and the two that arrive before it is done merge into one
    // more, which makes two listings for three mounts.
    volumes_.mount();
    volumes_.mount();
    volumes_.mount();
    main_.runUntilIdle();
    EXPECT_EQ(registryListings(), listingsBefore + 2) << "mounts during a scan cause one more scan";
    // One window was made for one.txt and one for two.txt. The second scan finds two.txt again
    // without opening another.
    EXPECT_EQ(issueWindows_.size(), 2u);
}

TEST_F(FileMoveConflictPresenterTest, BeginningAFinderItemActionWithoutWindowsRecordsNothing) {
    // With no window open there is nothing to bring forward later, so the result is empty and no
    // action becomes pending.
    EXPECT_FALSE(presenter_->beginFinderItemAction(FinderActivation::activatesFinder));
    ask("a.txt");
    activate(other_);
    activate(finder_);
    EXPECT_TRUE(broughtForward()) << "no pending action holds the windows back";
}

TEST_F(FileMoveConflictPresenterTest, TheFinderDuringAnActionWaitsForTheActionsCompletion) {
    ask("a.txt");
    auto done = presenter_->beginFinderItemAction(FinderActivation::activatesFinder);
    ASSERT_TRUE(done);
    // Going from another application to the Finder normally brings the windows forward. While the
    // action is pending, that is put off until its completion.
    activate(other_);
    activate(finder_);
    EXPECT_FALSE(broughtForward());

    (*done)();
    // The last activation cleared the log, so both entries come from the completion.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"activate", "conflict a.txt"}));
    (*done)();
    EXPECT_EQ(log_.events.size(), 2u) << "a completion acts once";
}

TEST_F(FileMoveConflictPresenterTest, ALateFinderActivationBringsTheWindowsForwardWithinFiveSeconds) {
    struct Case {
        Duration after;
        std::vector<platform::RunningApplicationRef> before;
        bool expected;
    };
    // A completed action arms a deadline, and 3 and 6 seconds lie on either side of it. Going
    // straight from the app to the Finder therefore counts in the first row but not in the second.
    // Coming from other_ counts even after 6 seconds, since that needs no deadline. Visiting
    // other_ also ends the deadline, so returning to the app and then going to the Finder after 1
    // second does nothing, whereas activating the app alone leaves it armed.
    const Case cases[] = {
        {3s, {}, true}, {6s, {}, false}, {6s, {other_}, true}, {1s, {other_, zelmar_}, false}, {1s, {zelmar_}, true},
    };
    for (const auto& c : cases) {
        // A new presenter for each row keeps an open window or an armed deadline from reaching the
        // next one.
        presenter_ = FileMoveConflictPresenter::create(main_, main_, volumes_, windowFactory(),
                                                       FileMoveConflictPresenter::standardOperations(
                                                           applications_, clock_, kOwnPid,
                                                           [this] { log_.events.push_back("activate"); },
                                                           [](std::vector<Url>) {}));
        // The previous row left the Finder in front, so the app has to become active again before
        // the action begins.
        applications_.activate(zelmar_);
        ask("a.txt");
        auto done = presenter_->beginFinderItemAction(FinderActivation::activatesFinder);
        ASSERT_TRUE(done);
        (*done)();
        for (const auto& app : c.before) {
            activate(app);
        }
        clock_.advance(c.after);
        activate(finder_);
        EXPECT_EQ(broughtForward(), c.expected) << c.after.count() << " " << c.before.size();
    }
}

TEST_F(FileMoveConflictPresenterTest, AnActionThatLeavesActivationArmsNoDeadline) {
    ask("a.txt");
    // The completion exists but sets no deadline, so a Finder activation one second later is
    // treated as an ordinary switch from the app.
    auto done = presenter_->beginFinderItemAction(FinderActivation::leavesActivation);
    (*done)();
    clock_.advance(1s);
    activate(finder_);
    EXPECT_FALSE(broughtForward());
}

TEST_F(FileMoveConflictPresenterTest, OwnOrOtherActivationsNeverBringTheWindowsForward) {
    ask("a.txt");
    // The frontmost application can be null, as it is in the fake before its first activation, so
    // null has to be accepted.
    presenter_->applicationActivated(nullptr);
    // The order covers leaving the app and also coming back to it from another application.
    for (const auto& app : {zelmar_, other_, zelmar_}) {
        activate(app);
        EXPECT_FALSE(broughtForward());
    }
}

TEST_F(FileMoveConflictPresenterTest, BringAllForwardFrontsConflictsThenIssuesOldestFirst) {
    ask("a.txt");
    ask("b.txt");
    presenter_->presentIssues({issue("one"), issue("two")});
    // Opening the windows has already logged an activation for each, which would hide what the
    // next call does.
    log_.events.clear();
    presenter_->bringAllForward();
    // One activation serves all four windows, and each kind keeps its order of opening.
    EXPECT_EQ(log_.events,
              (std::vector<std::string>{"activate", "conflict a.txt", "conflict b.txt", "issue one", "issue two"}));
}

TEST_F(FileMoveConflictPresenterTest, ClosingTheLastWindowEndsTrackingWithoutReactivatingAnything) {
    ask("a.txt");
    auto done = presenter_->beginFinderItemAction(FinderActivation::activatesFinder);
    conflictWindows_[0]->answer(FileMoveConflictChoice::stop, false);
    main_.runUntilIdle();
    log_.events.clear();

    (*done)();
    activate(other_);
    // Arriving from other_ would bring open windows forward. With the last one closed, the
    // presenter has nothing to follow and the log stays empty.
    activate(finder_);
    EXPECT_TRUE(log_.events.empty());
}

} // namespace
} // namespace zelmar
