/*
 * Drives the window that reports a troubled file transfer and can retire its recovery record. The
 * fixture swaps the resolve, reveal and completion actions for recorders and gives the window a
 * hand-run executor, so a resolution stays pending until the test runs main_. Outcomes are queued
 * in results_ beforehand and used up in order. The tests then check when the window may close,
 * that completion is counted once, and which updates it accepts.
 */
#include "items/file_operations/views/file_move_issue_window.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "support/qt/qt_application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <cerrno>
#include <deque>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Having a record is what gives an issue its Mark as Resolved button and keeps its window open
// after a reveal.
const Url kRecord = Url::fileURL("/registry/7F0C.json", DirectoryHint::notDirectory);
const Url kDestination = Url::fileURL("/Users/u/Documents/Report.pdf", DirectoryHint::notDirectory);
const Url kRecovery = Url::fileURL("/Users/u/Documents/Zelmar Vek Recovery", DirectoryHint::isDirectory);
const std::string kHint = "Mark as Resolved stops future reminders and leaves your files unchanged.";

// Each call draws a new random Uuid, so two issues with the same record still differ in it. The
// update test relies on this: the window has to match them by something else.
FileTransferIssue issue(std::optional<Url> record, std::optional<Url> recovery = std::nullopt,
                        std::string details = "Source: /a\nDestination: /b") {
    return FileTransferIssue{Uuid::random(),
                             FileTransferIssue::Kind::interrupted,
                             kDestination,
                             std::move(recovery),
                             std::move(record),
                             false,
                             "A file replacement was interrupted.",
                             std::move(details)};
}

class FileMoveIssueWindowTest : public ::testing::Test {
protected:
    FileMoveIssueWindowTest() { test_support::qtApplication(); }

    std::unique_ptr<FileMoveIssueWindowController> open(FileTransferIssue shown) {
        FileMoveIssueWindowActions actions;
        actions.resolveRecord = [this](const Url& url) {
            retired_.push_back(url);
            // front() on an empty deque is undefined, so a test must queue one result for each
            // resolution that will run. The result is copied out before pop_front() destroys it.
            auto result = results_.front();
            results_.pop_front();
            return result;
        };
        actions.revealItems = [this](std::vector<Url> urls) {
            revealed_.push_back(urls);
            // Stores the completion count as it stands at the reveal, which shows afterwards
            // whether the window finished before its items were revealed.
            finishedBeforeReveal_.push_back(completions_);
        };
        actions.completion = [this](FileMoveIssueWindow&) { ++completions_; };
        // main_ fills both executor arguments, so a single runUntilIdle() carries a resolution
        // from start to finish.
        auto window =
            std::make_unique<FileMoveIssueWindowController>(std::move(shown), std::move(actions), main_, main_);
        window->bringForward();
        return window;
    }

    static void press(QWidget& target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }

    ManualExecutor main_;
    std::deque<Expected<void, Error>> results_;
    std::vector<Url> retired_;
    std::vector<std::vector<Url>> revealed_;
    std::vector<int> finishedBeforeReveal_;
    int completions_ = 0;
};

// With a record, the hint is shown and the progress row stays hidden until a resolution starts.
TEST_F(FileMoveIssueWindowTest, ShowsTheIssueWithItsStatusAndButtons) {
    auto window = open(issue(kRecord));
    EXPECT_EQ(window->window().windowTitle(), "File Transfer Needs Attention");
    EXPECT_EQ(window->window().width(), 560);
    EXPECT_EQ(window->messageLabel().text(), "A file replacement was interrupted.");
    EXPECT_EQ(window->detailsLabel().text(), "Source: /a\nDestination: /b");
    EXPECT_EQ(window->statusLabel().text().toStdString(), kHint);
    EXPECT_FALSE(window->statusLabel().isHidden());
    EXPECT_TRUE(window->progressRow().isHidden());
    EXPECT_EQ(window->resolveButton().text(), "Mark as Resolved");
    EXPECT_FALSE(window->resolveButton().isHidden());
    EXPECT_EQ(window->revealButton().text(), "Show in Finder");
    EXPECT_EQ(window->okButton().text(), "OK");
}

// With nothing to resolve, revealing also ends the window. For /Users/u/Documents/Report.pdf the
// folder /Users/u/Documents is revealed.
TEST_F(FileMoveIssueWindowTest, AnIssueWithoutRecordOffersNoResolutionAndRevealClosesIt) {
    auto window = open(issue(std::nullopt));
    EXPECT_TRUE(window->statusLabel().isHidden());
    EXPECT_TRUE(window->progressRow().isHidden());
    EXPECT_TRUE(window->resolveButton().isHidden());

    window->revealButton().click();
    EXPECT_EQ(revealed_, (std::vector<std::vector<Url>>{{kDestination.deletingLastPathComponent()}}));
    // The 1 means that completion had already run when the reveal came; the opposite order would
    // store 0.
    EXPECT_EQ(finishedBeforeReveal_, std::vector<int>{1});
    EXPECT_FALSE(window->window().isVisible());
    // The window has finished by now, so a second click must not raise the completion count to 2.
    window->revealButton().click();
    EXPECT_EQ(completions_, 1);
}

// A reveal leaves the record unresolved, so the window has to stay. A recovery location, when
// there is one, is revealed in place of the destination's folder.
TEST_F(FileMoveIssueWindowTest, RevealKeepsAWindowWithARecordOpen) {
    struct Case {
        std::optional<Url> recovery;
        Url expected;
    };
    const Case cases[] = {{std::nullopt, kDestination.deletingLastPathComponent()}, {kRecovery, kRecovery}};
    for (const auto& c : cases) {
        revealed_.clear();
        auto window = open(issue(kRecord, c.recovery));
        window->revealButton().click();
        EXPECT_EQ(revealed_, (std::vector<std::vector<Url>>{{c.expected}}));
        EXPECT_TRUE(window->window().isVisible());
        // The count is not reset between the cases. Reading 0 in the second pass also shows that
        // destroying the first window, still unfinished, did not call completion.
        EXPECT_EQ(completions_, 0);
    }
}

// Two lines of details stay under 220 and do not scroll. Forty lines would need more, so the area
// stops at exactly 220 and scrolls instead.
TEST_F(FileMoveIssueWindowTest, LongDetailsScrollWithinTwoHundredTwentyPoints) {
    auto brief = open(issue(kRecord));
    EXPECT_FALSE(brief->detailsScroll());
    EXPECT_LT(brief->detailsArea().height(), 220);

    std::string details;
    for (int line = 0; line < 40; ++line) {
        details += "Recovery folder: /Volumes/Backup/Zelmar Vek Recovery " + std::to_string(line) + "\n";
    }
    auto lengthy = open(issue(kRecord, std::nullopt, details));
    EXPECT_TRUE(lengthy->detailsScroll());
    EXPECT_EQ(lengthy->detailsArea().height(), 220);
}

// The first attempt fails and the second succeeds, so one window goes through pending, error,
// pending again and closed.
TEST_F(FileMoveIssueWindowTest, ResolvingRefusesClosingUntilTheRetirementAnswers) {
    // The order matters, since the fixture takes results from the front: EACCES answers the first
    // click and success the retry.
    results_ = {unexpected(Error::posix(EACCES)), Expected<void, Error>()};
    LogCapture log;
    auto window = open(issue(kRecord));

    window->resolveButton().click();
    EXPECT_TRUE(window->isResolving());
    EXPECT_FALSE(window->progressRow().isHidden());
    EXPECT_TRUE(window->statusLabel().isHidden());
    EXPECT_FALSE(window->okButton().isEnabled());
    EXPECT_FALSE(window->resolveButton().isEnabled());
    EXPECT_TRUE(window->revealButton().isEnabled());
    // Closing, Return and a second click must all be refused while the resolution is pending. An
    // accepted second click would retire the record once more and use up the success meant for the
    // retry.
    window->window().close();
    press(window->window(), Qt::Key_Return);
    window->resolveButton().click();
    EXPECT_TRUE(window->window().isVisible());
    EXPECT_EQ(completions_, 0);

    // The pending resolution gets its answer here, so the checks above see the window as it waits
    // and those below see the failure.
    main_.runUntilIdle();
    // The user reads the localized description, while the log entry names the record's path and
    // carries the debug description.
    const std::string expected = "Could not mark this as resolved. " + Error::posix(EACCES).localizedDescription();
    EXPECT_EQ(window->resolutionError(), expected);
    EXPECT_EQ(window->statusLabel().text().toStdString(), expected);
    EXPECT_FALSE(window->statusLabel().isHidden());
    EXPECT_TRUE(window->okButton().isEnabled());
    EXPECT_EQ(log.messages("items"), std::vector<std::string>{"Could not mark recovery record /registry/7F0C.json "
                                                              "as resolved: " +
                                                              Error::posix(EACCES).debugDescription()});

    window->resolveButton().click();
    // The old error goes as soon as the retry starts, before its result is known.
    EXPECT_FALSE(window->resolutionError());
    EXPECT_TRUE(window->statusLabel().isHidden());
    main_.runUntilIdle();
    // Two entries for three clicks: the click made during the first attempt left no trace.
    EXPECT_EQ(retired_, (std::vector<Url>{kRecord, kRecord}));
    EXPECT_EQ(completions_, 1);
    EXPECT_FALSE(window->window().isVisible());
}

// Whichever way the window is finished first, the later click and close must not finish it again.
TEST_F(FileMoveIssueWindowTest, OkReturnAndClosingFinishOnce) {
    struct Case {
        const char* name;
        std::function<void(FileMoveIssueWindowController&)> act;
    };
    const Case cases[] = {
        {"ok", [](auto& w) { w.okButton().click(); }},
        {"return", [](auto& w) { press(w.window(), Qt::Key_Return); }},
        {"close", [](auto& w) { w.window().close(); }},
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        completions_ = 0;
        auto window = open(issue(kRecord));
        c.act(*window);
        window->okButton().click();
        window->window().close();
        EXPECT_EQ(completions_, 1) << c.name;
        EXPECT_TRUE(window->hasFinished()) << c.name;
        EXPECT_FALSE(window->window().isVisible()) << c.name;
    }
}

// Both updates come with a fresh Uuid. The one with another record is ignored and the one with the
// same record is taken, so the record decides here.
TEST_F(FileMoveIssueWindowTest, UpdatesOnlyWithTheSameIssueKeyAndKeepsTheTopLeftCorner) {
    auto window = open(issue(kRecord));
    // A known position shows in which direction the window grows: its height increases while the
    // top left corner stays at (100, 120).
    window->window().move(100, 120);
    const int height = window->window().height();

    auto foreign = issue(Url::fileURL("/registry/other.json", DirectoryHint::notDirectory));
    foreign.message = "Other";
    window->update(foreign);
    EXPECT_EQ(window->messageLabel().text(), "A file replacement was interrupted.");

    // Five lines in place of two force the window to become taller, without which the position
    // check would prove little.
    auto same = issue(kRecord, kRecovery, "One line\nTwo lines\nThree lines\nFour lines\nFive lines");
    same.message = "Updated";
    window->update(same);
    EXPECT_EQ(window->messageLabel().text(), "Updated");
    EXPECT_EQ(window->issue().recoveryURL, kRecovery);
    EXPECT_GT(window->window().height(), height);
    EXPECT_EQ(window->window().pos(), QPoint(100, 120));
}

// The queued retirement still runs, so retired_ holds one entry, but its answer finds no window
// and completion stays at 0.
TEST_F(FileMoveIssueWindowTest, WorkThatOutlivesTheWindowDoesNothing) {
    results_ = {Expected<void, Error>()};
    auto window = open(issue(kRecord));
    window->resolveButton().click();
    // The window goes while its work is still waiting in main_, so that work must not rely on the
    // window being alive.
    window.reset();
    main_.runUntilIdle();
    EXPECT_EQ(retired_.size(), 1u);
    EXPECT_EQ(completions_, 0);
}

} // namespace
} // namespace zelmar
