#include "ui/views/observed_widget.h"

#include "ui/animation/animated_value.h"

#include "support/qt/animation_clock.h"
#include "support/qt/qt_application.h"

#include "foundation/observation/observed.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zelmar::ui {
namespace {

struct Model {
    Observed<int> refreshed{1};
    Observed<int> painted{2};
    Observed<int> placed{3};
    Observed<int> unread{4};
    Observed<int> pointer{5};
};

// Reads one value in each of its four steps and animates its width from what refresh read; its
// pointer step combines the pointer with what refresh stored.
class Probe final : public ObservedWidget {
public:
    Probe(Model& model, Animator& animator) : model_(model), width_(animator, 0.0) { redrawOn(width_.changed()); }

    std::vector<std::optional<Animation>> transactions;
    std::vector<std::optional<Animation>> pointerTransactions;
    double drawnWidth = -1;
    int drawnPointer = -1;
    int placedValue = 0;

protected:
    void refresh(const Transaction& transaction) override {
        transactions.push_back(transaction.animation);
        refreshed_ = model_.refreshed.get();
        width_.setTarget(refreshed_, transaction);
    }
    void refreshPointer(const Transaction& transaction) override {
        pointerTransactions.push_back(transaction.animation);
        pointer_ = refreshed_ * 100 + model_.pointer.get();
    }
    void paint(QPainter& painter) override {
        drawnWidth = width_.value();
        drawnPointer = pointer_;
        painter.fillRect(rect(), model_.painted.get() % 2 == 0 ? Qt::black : Qt::white);
    }
    void layoutContent() override { placedValue = model_.placed.get(); }

private:
    Model& model_;
    AnimatedValue<double> width_;
    int refreshed_ = 0;
    int pointer_ = 0;
};

class ObservedWidgetTest : public ::testing::Test {
protected:
    ObservedWidgetTest() {
        probe.resize(40, 20);
        probe.show();
        deliver();
    }

    // One turn of the event loop: posted events, then the repaint they asked for.
    static void deliver() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QApplication& application = test_support::qtApplication();
    test_support::AnimationClock time;
    Model model;
    Probe probe{model, time.animator};
};

TEST_F(ObservedWidgetTest, AChangeOfAReadValueSchedulesExactlyOneUpdate) {
    const auto paints = probe.paintCount();
    const auto refreshes = probe.refreshCount();
    ASSERT_GE(paints, 1u);
    EXPECT_EQ(refreshes, 1u);
    EXPECT_EQ(probe.drawnWidth, 1);

    const auto scheduled = probe.scheduledUpdateCount();
    model.refreshed.set(10);
    model.painted.set(3);
    model.refreshed.set(11);
    EXPECT_EQ(probe.scheduledUpdateCount(), scheduled + 1);
    deliver();
    EXPECT_EQ(probe.paintCount(), paints + 1);
    EXPECT_EQ(probe.refreshCount(), refreshes + 1);
    EXPECT_EQ(probe.drawnWidth, 11);

    // A paint-only change repaints without refreshing.
    model.painted.set(4);
    deliver();
    EXPECT_EQ(probe.paintCount(), paints + 2);
    EXPECT_EQ(probe.refreshCount(), refreshes + 1);
}

TEST_F(ObservedWidgetTest, EqualAssignmentsAndUnreadValuesCauseNoRedraw) {
    const auto paints = probe.paintCount();
    const auto scheduled = probe.scheduledUpdateCount();
    model.refreshed.set(1);
    model.painted.set(2);
    model.unread.set(40);
    deliver();
    EXPECT_EQ(probe.scheduledUpdateCount(), scheduled);
    EXPECT_EQ(probe.paintCount(), paints);
    EXPECT_EQ(probe.refreshCount(), 1u);
}

TEST_F(ObservedWidgetTest, RefreshGetsTheTransactionOfTheChangeAndAnimatesWithIt) {
    const auto paints = probe.paintCount();
    int completions = 0;
    withAnimation(
        Animation::linear(0.1), [&] { model.refreshed.set(21); }, time.main, [&] { ++completions; });
    // A later change before the refresh keeps the first change's transaction.
    model.refreshed.set(31);
    deliver();
    ASSERT_EQ(probe.transactions.size(), 2u);
    EXPECT_EQ(probe.transactions[1], Animation::linear(0.1));
    EXPECT_EQ(probe.drawnWidth, 1);
    time.settle();
    EXPECT_EQ(completions, 0) << "the refresh's animation holds the completion";

    // Every frame of the animation repaints, without refreshing.
    time.advanceFrames(3);
    deliver();
    EXPECT_NEAR(probe.drawnWidth, 1 + 30 * time.secondsOf(3) / 0.1, 1e-9);
    time.advance(std::chrono::seconds(1));
    deliver();
    EXPECT_EQ(probe.drawnWidth, 31);
    EXPECT_EQ(probe.refreshCount(), 2u);
    EXPECT_GE(probe.paintCount(), paints + 2);
    EXPECT_EQ(completions, 1);
}

TEST_F(ObservedWidgetTest, APointerChangeRunsOnlyThePointerStepAndEveryRefreshIsFollowedByIt) {
    EXPECT_EQ(probe.pointerRefreshCount(), 1u);
    EXPECT_EQ(probe.drawnPointer, 105);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::uint64_t refreshes;
        int drawnPointer;
        // The transactions refresh (when it runs) and the pointer step get.
        std::optional<Animation> animation;
        std::optional<Animation> pointerAnimation;
    };
    const std::vector<Case> cases{
        {"the pointer", [&] { model.pointer.set(6); }, 0, 106, std::nullopt, std::nullopt},
        {"the pointer, animated", [&] { withAnimation(Animation::linear(0.2), [&] { model.pointer.set(7); }); }, 0, 107,
         std::nullopt, Animation::linear(0.2)},
        {"what refresh reads, animated",
         [&] { withAnimation(Animation::linear(0.1), [&] { model.refreshed.set(2); }); }, 1, 207,
         Animation::linear(0.1), Animation::linear(0.1)},
        {"the pointer, then what refresh reads",
         [&] {
             withAnimation(Animation::linear(0.2), [&] { model.pointer.set(8); });
             withAnimation(Animation::linear(0.1), [&] { model.refreshed.set(3); });
         },
         1, 308, Animation::linear(0.1), Animation::linear(0.2)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto refreshes = probe.refreshCount();
        const auto pointerRefreshes = probe.pointerRefreshCount();
        const auto scheduled = probe.scheduledUpdateCount();
        const auto paints = probe.paintCount();
        probe.transactions.clear();
        probe.pointerTransactions.clear();
        test.change();
        deliver();
        EXPECT_EQ(probe.refreshCount(), refreshes + test.refreshes);
        EXPECT_EQ(probe.pointerRefreshCount(), pointerRefreshes + 1);
        EXPECT_EQ(probe.scheduledUpdateCount(), scheduled + 1);
        EXPECT_EQ(probe.paintCount(), paints + 1);
        EXPECT_EQ(probe.drawnPointer, test.drawnPointer) << "drawn in the paint that follows the change";
        if (test.refreshes > 0) {
            ASSERT_EQ(probe.transactions.size(), 1u);
            EXPECT_EQ(probe.transactions[0], test.animation);
        }
        ASSERT_EQ(probe.pointerTransactions.size(), 1u);
        EXPECT_EQ(probe.pointerTransactions[0], test.pointerAnimation);
    }
}

TEST_F(ObservedWidgetTest, LayoutRunsOnceAfterAChangeOfWhatItRead) {
    EXPECT_EQ(probe.placedValue, 3);
    const auto layouts = probe.layoutCount();
    model.placed.set(5);
    model.placed.set(6);
    deliver();
    EXPECT_EQ(probe.layoutCount(), layouts + 1);
    EXPECT_EQ(probe.placedValue, 6);
    probe.resize(50, 20);
    EXPECT_EQ(probe.layoutCount(), layouts + 2);
}

TEST_F(ObservedWidgetTest, RenderingOnDemandRefreshesFirst) {
    Model other;
    other.refreshed.setSilently(7);
    Probe hidden(other, time.animator);
    hidden.resize(10, 10);
    hidden.setPaintsThroughImage(true);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    hidden.render(&image);
    EXPECT_EQ(hidden.refreshCount(), 1u);
    EXPECT_EQ(hidden.drawnWidth, 7);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    deliver();
    EXPECT_EQ(hidden.refreshCount(), 1u);
}

// Repaints in parts: a signal of its own moves a small square, which is what it says changed; the
// paint events' regions are kept.
class PartProbe final : public ObservedWidget {
public:
    explicit PartProbe(Model& model) : model_(model) {
        setRepaintsChangedRegion(true);
        redrawPartlyOn(moved);
        installEventFilter(this);
    }

    Signal<> moved;
    QRegion changed{2, 2, 4, 4};
    std::vector<QRegion> painted;

protected:
    QRegion changedRegion() override { return changed; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    void paint(QPainter& painter) override {
        painter.fillRect(rect(), model_.painted.get() % 2 == 0 ? Qt::black : Qt::white);
    }

private:
    Model& model_;
};

TEST_F(ObservedWidgetTest, ARepaintInPartsCoversWhatChangedAndWhatPaintReadRepaintsTheWhole) {
    PartProbe part(model);
    part.resize(40, 20);
    part.show();
    deliver();
    const QRegion whole(part.rect());

    struct Case {
        const char* name;
        std::function<void()> change;
        QRegion expected;
    };
    const std::vector<Case> cases{
        {"its signal", [&] { part.moved.emit(); }, QRegion(2, 2, 4, 4)},
        // Two rectangles are repainted as the one that bounds them.
        {"its signal, two places",
         [&] {
             part.changed = QRegion(1, 1, 2, 2) + QRegion(30, 10, 2, 2);
             part.moved.emit();
         },
         QRegion(1, 1, 31, 11)},
        {"a value paint read", [&] { model.painted.set(model.painted.get() + 1); }, whole},
        {"its signal, then a value paint read",
         [&] {
             part.moved.emit();
             model.painted.set(model.painted.get() + 1);
         },
         whole},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        part.changed = QRegion(2, 2, 4, 4);
        part.painted.clear();
        const std::uint64_t pixelsBefore = part.paintedPixelCount();
        test.change();
        deliver();
        ASSERT_EQ(part.painted.size(), 1u);
        EXPECT_EQ(part.painted[0], test.expected);
        // Benchmarks count the pixels each paint covers.
        const QRect bounds = test.expected.boundingRect();
        const auto ratio = part.devicePixelRatioF();
        EXPECT_EQ(
            part.paintedPixelCount() - pixelsBefore,
            static_cast<std::uint64_t>(std::llround(bounds.width() * ratio) * std::llround(bounds.height() * ratio)));
    }

    // Nothing that changed: no paint.
    part.changed = QRegion();
    part.painted.clear();
    part.moved.emit();
    deliver();
    EXPECT_TRUE(part.painted.empty());
    // And the next change is painted again.
    part.changed = QRegion(2, 2, 4, 4);
    part.moved.emit();
    deliver();
    EXPECT_EQ(part.painted.size(), 1u);
}

} // namespace
} // namespace zelmar::ui
