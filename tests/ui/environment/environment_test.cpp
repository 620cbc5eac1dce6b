/*
 * Checks how environment values travel: from a fake system appearance into a root Environment,
 * from there into children with overrides, and on to observers, an animator and widgets. The
 * appearance's setters are called directly, and the environment is read straight afterwards
 * without running an executor. Only the animator test has to run the main executor before a later
 * change is seen.
 */
#include "ui/environment/environment.h"

#include "ui/views/observed_widget.h"

#include "support/qt/fake_system_appearance.h"
#include "support/qt/qt_application.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observation_tracking.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::ui {
namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    ManualExecutor main;
    // Owned by the fixture, so it outlives the environments that the test bodies build on it.
    test_support::FakeSystemAppearance appearance;
};

TEST_F(EnvironmentTest, TheRootFollowsTheSystemAppearance) {
    Environment environment(appearance, 2);
    EXPECT_EQ(environment.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(environment.reduceMotion());
    EXPECT_EQ(environment.displayScale(), 2);
    // The length of one device pixel in points, 1 / 2 at scale 2.
    EXPECT_EQ(environment.pixelLength(), 0.5);
    EXPECT_EQ(environment.accentColor(), accentColorValue(AccentColor::multicolor, Appearance::aqua));

    appearance.setAppearance(Appearance::darkAqua);
    appearance.setAccent(AccentColor::green);
    appearance.setDisplayOptions(true, true);
    EXPECT_EQ(environment.colorScheme(), ColorScheme::dark);
    EXPECT_EQ(environment.accentColor(), accentColorValue(AccentColor::green, Appearance::darkAqua));
    EXPECT_TRUE(environment.reduceMotion());
    EXPECT_TRUE(environment.reduceTransparency());
    EXPECT_EQ(environment.displayScale(), 2) << "the screen's scale is not the appearance's";

    // NaN needs its own case because it compares false with everything, so a test such as `scale
    // <= 0` would let it through.
    for (double unusable : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        environment.setDisplayScale(unusable);
        EXPECT_EQ(environment.displayScale(), 1);
    }
}

TEST_F(EnvironmentTest, ReadsAreObservedSoAViewRedrawsWhenAValueItReadChanges) {
    Environment environment(appearance);
    int changes = 0;
    ObservationHandle tracking = withObservationTracking([&] { (void)environment.colorScheme(); }, [&] { ++changes; });
    appearance.setAccent(AccentColor::green);
    EXPECT_EQ(changes, 1) << "the values are observed as one record";
    // A fresh tracking is in place before green is set a second time, so a count that stays at 1
    // means no notification was sent, not that nobody was listening.
    tracking = withObservationTracking([&] { (void)environment.colorScheme(); }, [&] { ++changes; });
    appearance.setAccent(AccentColor::green);
    EXPECT_EQ(changes, 1) << "an event without a change notifies nothing";
}

TEST_F(EnvironmentTest, AChildOverridesSomeValuesAndFollowsItsParentForTheRest) {
    Environment root(appearance, 2);
    Environment child(root, EnvironmentOverrides{ColorScheme::dark, std::nullopt, std::nullopt});
    EXPECT_EQ(child.colorScheme(), ColorScheme::dark);
    EXPECT_EQ(child.displayScale(), 2);
    appearance.setDisplayOptions(true, false);
    EXPECT_TRUE(child.reduceMotion());
    child.setDisplayScale(1);
    EXPECT_EQ(child.displayScale(), 1);
    EXPECT_EQ(root.displayScale(), 2);
    // The new set replaces the old one whole: the dropped scheme falls back to the parent's light,
    // false wins over the parent's true, and a scale of -3 ends as 1 rather than the parent's 2.
    child.setOverrides({std::nullopt, false, -3});
    EXPECT_EQ(child.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(child.reduceMotion());
    EXPECT_EQ(child.displayScale(), 1);
}

TEST_F(EnvironmentTest, AnAnimatorFollowsReduceMotion) {
    ManualClock clock;
    Animator animator(clock, main);
    Environment environment(appearance);
    appearance.setDisplayOptions(true, false);
    // Reduce motion is already on at this point, and the animator must take it at once, without
    // the executor running. The handle is declared last, so it is destroyed before the animator
    // and environment it connects.
    const ObservationHandle following = followReduceMotion(main, environment, animator);
    EXPECT_TRUE(animator.reduceMotion());
    appearance.setDisplayOptions(false, false);
    main.runUntilIdle();
    EXPECT_FALSE(animator.reduceMotion());
}

class EnvironmentReader final : public ObservedWidget {
public:
    using ObservedWidget::ObservedWidget;
    // Starts as light, the same value paint() uses when there is no environment, so only a dark
    // result proves that an environment was read.
    ColorScheme painted = ColorScheme::light;

protected:
    void paint(QPainter&) override { painted = environment() ? environment()->colorScheme() : ColorScheme::light; }
};

TEST_F(EnvironmentTest, WidgetsTakeTheEnvironmentOfTheirNearestObservedAncestor) {
    test_support::qtApplication();
    auto root = std::make_shared<Environment>(appearance);
    EnvironmentReader outer;
    // A plain QWidget between the two readers makes the lookup pass an ancestor that carries no
    // environment. Children are declared after their parents so that they are destroyed first; a
    // parent destroyed earlier would try to delete them.
    QWidget plain(&outer);
    EnvironmentReader inner(&plain);
    EXPECT_EQ(inner.environment(), nullptr);
    outer.setEnvironment(root);
    EXPECT_EQ(inner.environment(), root.get());
    auto dark = std::make_shared<Environment>(*root, EnvironmentOverrides{ColorScheme::dark, {}, {}});
    inner.setEnvironment(dark);
    EXPECT_EQ(inner.environment(), dark.get());
    EXPECT_EQ(outer.environment(), root.get());

    // A widget that read the environment repaints when it changes.
    inner.resize(4, 4);
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Renders into an image without showing the widget. This runs paint(), whose read of the
    // scheme is what makes the later change matter to the widget.
    inner.render(&image);
    EXPECT_EQ(inner.painted, ColorScheme::dark);
    // Taken after the render, so updates scheduled by the setup above are not counted.
    const auto scheduled = inner.scheduledUpdateCount();
    dark->setOverrides({ColorScheme::light, {}, {}});
    EXPECT_EQ(inner.scheduledUpdateCount(), scheduled + 1);
}

} // namespace
} // namespace zelmar::ui
