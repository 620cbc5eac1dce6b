// The permission window's content on Qt (offscreen): its window keeps the fixed width and follows
// the content's height one turn after each change, and every text it shows comes from the string
// table.

#include "dock/permission/views/zelmar_vek_accessibility_permission_view.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/localized_strings.h"

#include "support/foundation/log_contains.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include <QLabel>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Controller = ZelmarVekAccessibilityPermissionWindowController;
using Content = ZelmarVekAccessibilityPermissionWindowContent;

class PermissionViewTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is created, so this comes ahead
        // of everything else.
        test_support::qtApplication();
        platform::sim::SimWorldTest::SetUp();
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry);
    }

    // The view was built with a reference to the stack, so it has to be gone before the stack is.
    void TearDown() override {
        close();
        stack.reset();
    }

    // Ends the model first, then releases the view and its model, and finally runs whatever they
    // left on the executor. The check on model allows a second call: a test may close the window
    // to build another, and TearDown closes again.
    void close() {
        if (model) {
            model->finish(false);
        }
        view.reset();
        model.reset();
        executor.runUntilIdle();
    }

    // Builds the window without running the executor.
    void make(ZelmarVekAccessibilityPermissionPurpose purpose, bool opensSettings = true) {
        ZelmarVekAccessibilityPermissionModel::Environment environment;
        environment.mainExecutor = &executor;
        // Permission is never granted in these tests, so the window does not move on by itself.
        environment.isTrusted = [] { return false; };
        // With opensSettings false the primary button fails, and that failure is what brings up
        // the error line. The flag is captured by value because the function runs long after make
        // has returned.
        environment.openSettings = [opensSettings]() -> Expected<void, Error> {
            if (opensSettings) {
                return {};
            }
            return unexpected(Error::posix(ENOENT));
        };
        environment.sleep = [this](Duration duration) { return sleepFor(clock, duration); };
        model = ZelmarVekAccessibilityPermissionModel::create(std::move(purpose), std::move(environment));
        view = std::make_unique<ZelmarVekAccessibilityPermissionView>(model, Controller::Events{}, *stack,
                                                                      host.screens.get(), executor, false, QImage());
    }

    void show(ZelmarVekAccessibilityPermissionPurpose purpose, bool opensSettings = true) {
        make(std::move(purpose), opensSettings);
        // Applies the resizes that building the window has queued, so that the frames compared
        // later start from a settled one.
        executor.runUntilIdle();
        view->centre();
    }

    Rect frame() const { return view->window().state().frame; }

    // Members are destroyed in reverse order, so even without close the view would go before the
    // model, and both before the stack.
    std::unique_ptr<platform::qt::QtWindowStack> stack;
    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model;
    std::unique_ptr<ZelmarVekAccessibilityPermissionView> view;
};

TEST_F(PermissionViewTest, TheWindowTakesTheMeasuredHeightAtOnceAndFollowsTheErrorLineOneTurnLater) {
    // Uses make rather than show, so the executor has not run and the height seen next was set
    // while the window was being built.
    make(ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"), false);
    const Rect before = frame();
    EXPECT_EQ(before.size.width, Content::width);
    EXPECT_GT(before.size.height, 1);
    EXPECT_EQ(before.size, view->hosting().fittingSize());
    EXPECT_TRUE(view->errorLabel().isHidden());

    // The click fails to open the settings and sets the message before it returns. The resize, in
    // contrast, is queued on the executor, which is why the frame is still the old one at first.
    view->primaryButton().click();
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_EQ(frame(), before) << "resized before the main executor's next turn";
    executor.runUntilIdle();
    const Rect after = frame();
    EXPECT_EQ(after.size.width, Content::width);
    // The y axis points up, so the origin is the lower edge. A window at y 100 with height 200 has
    // its top at 300; if it grows to 240, the origin must drop to 60 to keep that top.
    EXPECT_GT(after.size.height, before.size.height);
    // The top edge stays where it was.
    EXPECT_EQ(after.origin.y + after.size.height, before.origin.y + before.size.height);
}

TEST_F(PermissionViewTest, ReportedSizesCollapseIntoTheLastAndInvalidOnesLeaveTheWindowAlone) {
    show(ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"));
    const Rect shown = frame();
    ZelmarVekContentSizedHostingController& hosting = view->hosting();

    // Two reports in one pass: the first resize is dropped, the second applied.
    hosting.contentSizeChanged({Content::width, 300});
    hosting.contentSizeChanged({Content::width, 350});
    // Runs just the first of the two queued resizes. It finds that a newer size has been reported
    // and changes nothing, so the window does not jump to 300 on its way to 350.
    ASSERT_TRUE(executor.runOne());
    EXPECT_EQ(frame(), shown);
    executor.runUntilIdle();
    EXPECT_EQ(frame().size, (Size{Content::width, 350}));
    const Rect resized = frame();

    LogCapture log;
    struct Case {
        Size size;
        bool logged;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // None of these may move the window. Zero, negative and NaN sizes are ignored silently, while
    // infinite or huge ones are logged as well. The last row repeats the current size, which is
    // valid but leaves nothing to do.
    for (const Case& c :
         {Case{{0, 200}, false}, Case{{Content::width, 0}, false}, Case{{Content::width, -5}, false},
          Case{{nan, 200}, false}, Case{{Content::width, nan}, false}, Case{{Content::width, infinity}, true},
          Case{{infinity, 200}, true}, Case{{Content::width, 2147483647.0}, true},
          Case{{Content::width, resized.size.height}, false}}) {
        // Cleared for each row, or a message from an earlier size would count for a later one.
        log.clear();
        hosting.contentSizeChanged(c.size);
        executor.runUntilIdle();
        EXPECT_EQ(frame(), resized) << c.size.description();
        EXPECT_EQ(test_support::logContains(log, "invalid content size"), c.logged) << c.size.description();
    }
}

TEST_F(PermissionViewTest, SizesReportedAfterTheWindowIsGoneAreDropped) {
    show(ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"));
    auto window = std::make_unique<platform::qt::Panel>(*stack);
    window->setFrame(Rect(10, 10, 100, 100));
    ZelmarVekContentSizedHostingController& hosting = view->hosting();
    // Attaching moves the hosting to the second panel and gives that panel the fitting size at
    // once, without a turn of the executor. The view's own window is no longer resized, so its
    // frame serves as the unchanged witness below.
    hosting.attach(*window);
    EXPECT_EQ(window->frame().size, hosting.fittingSize());
    const Rect shown = frame();

    hosting.contentSizeChanged({Content::width, 320});
    // The panel goes away while a resize for it is still queued. When that resize runs it must
    // notice this and touch nothing. The report of 330 covers the other case, where the window is
    // already gone when the size arrives.
    window.reset();
    executor.runUntilIdle();
    EXPECT_EQ(frame(), shown);
    hosting.contentSizeChanged({Content::width, 330});
    executor.runUntilIdle();
    EXPECT_EQ(frame(), shown);
}

TEST_F(PermissionViewTest, ALongerExplanationMakesATallerWindow) {
    show(ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground("Music"));
    const double shortHeight = frame().size.height;
    // Copied before close, since frame reads from the view that close destroys.
    close();
    std::string longName;
    // Eighty times six characters give a name of 480, enough to wrap the explanation over more
    // lines at the fixed width.
    for (int word = 0; word < 80; ++word) {
        longName += "Music ";
    }
    show(ZelmarVekAccessibilityPermissionPurpose::stopRunningInBackground(longName));
    EXPECT_EQ(frame().size.width, Content::width);
    EXPECT_GT(frame().size.height, shortHeight);
}

TEST_F(PermissionViewTest, EveryTextOfTheWindowIsATranslatedKey) {
    // Maps each known key to itself between guillemets, so a text that did not come from the table
    // shows up by its missing marks.
    LocalizedStringTable marked;
    for (const std::string_view key : kLocalizedStringKeys) {
        marked.emplace(std::string(key), "\u00AB" + std::string(key) + "\u00BB");
    }
    // The table is shared by the whole process. The previous one is kept and put back before the
    // checks, so the marks do not leak into other tests.
    LocalizedStringTable previous = setLocalizedStringTable(std::move(marked));
    // Opening the settings fails here, so that the click also produces the error line and its text
    // is checked too.
    show(ZelmarVekAccessibilityPermissionPurpose::savedPalettes("notification badges"), false);
    view->primaryButton().click();
    executor.runUntilIdle();
    std::vector<std::string> texts{view->primaryButton().text().toStdString(),
                                   view->cancelButton().text().toStdString(), model->purpose().title()};
    // Searches the window's whole widget tree, so a label added later is covered without a change
    // here. Empty labels are skipped. Two buttons and the title are listed by hand, and four
    // labels make the total of seven.
    for (const QLabel* label : view->primaryButton().window()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts.push_back(label->text().toStdString());
        }
    }
    setLocalizedStringTable(std::move(previous));
    // The buttons, the title, the heading, the explanation, the instruction and the error line.
    EXPECT_EQ(texts.size(), 7U);
    for (const std::string& text : texts) {
        // Both ends must carry a mark, so literal text joined before or after a translated one
        // fails as well. Names inserted in the middle are allowed.
        EXPECT_TRUE(text.starts_with("\u00AB") && text.ends_with("\u00BB")) << text;
    }
}

} // namespace
} // namespace zelmar
