// Item transitions of palette windows that show their root views, as the program composes them:
// the coordinator makes the windows, the Qt surfaces host a root view in each, and the strip of each
// root view asks its window for the transition of arriving cells once their icons are ready.

#include "palette/window/views/qt_palette_window_surfaces.h"

#include "platform/qt/windows/qt_window_stack.h"

#include "support/palette/coordination/palette_window_coordinator_fixture.h"
#include "support/palette/root_view/palette_window_root_views.h"
#include "support/qt/qt_application.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::test_support {
namespace {

class PaletteWindowItemTransitionsTest : public PaletteWindowCoordinatorTest {
protected:
    void SetUp() override {
        qtApplication();
        PaletteWindowCoordinatorTest::SetUp();
        left = recordOf(1);
        right = recordOf(2);
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
        surfaces = std::make_unique<views::QtPaletteWindowSurfaces>(*stack, executor, rootViews.factory());
    }

    void TearDown() override {
        PaletteWindowCoordinatorTest::TearDown();
        surfaces.reset();
        stack.reset();
    }

    void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            executor.runUntilIdle();
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<PaletteModel> palette(int number, const Uuid& display) const {
        return model->paletteModel(uuidNumber(number), display);
    }

    std::size_t arrivalBatches() const {
        const std::vector<std::string> lines = log.messages("windows");
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("signpost begin \"Palette arrival batch\"");
        }));
    }

    Uuid left;
    Uuid right;
    std::unique_ptr<platform::qt::QtWindowStack> stack;
    // Where icons are read: the test decides when they arrive.
    ManualExecutor iconWork;
    PaletteWindowRootViews rootViews{clock, executor, [](const std::string&) { return std::optional<Bytes>(); },
                                     &iconWork};
    LogCapture log{LogLevel::debug};
};

TEST_F(PaletteWindowItemTransitionsTest, CellsArrivingInSeveralPalettesWaitForTheirViewsAndStartTogetherInOneBatch) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom), spacerPalette(2, right, PaletteEdge::bottom)});
    startCoordinator();
    settle();
    ASSERT_EQ(coordinator->controllers().size(), 2U);
    ASSERT_TRUE(window(uuidNumber(1), left)->showsItemViews());
    const std::size_t batches = arrivalBatches();

    // A spacer arrives in each palette in the same turn.
    for (const auto& [number, display] : {std::pair(1, left), std::pair(2, right)}) {
        const std::shared_ptr<PaletteModel> arriving = palette(number, display);
        PaletteConfiguration configuration = arriving->configuration();
        configuration.items.push_back(PaletteItem::makeBareItem(uuidNumber(number * 100 + 9), PaletteItemKind::spacer));
        configuration.clampSectionsToItems();
        arriving->setConfiguration(configuration);
        const auto& pending = arriving->itemTransitions().presentation();
        ASSERT_TRUE(pending && !pending->hasStarted);
    }
    // Until each view has had its arriving icons checked, nothing starts.
    executor.runUntilIdle();
    for (const auto& [number, display] : {std::pair(1, left), std::pair(2, right)}) {
        const auto& pending = palette(number, display)->itemTransitions().presentation();
        ASSERT_TRUE(pending);
        EXPECT_FALSE(pending->hasStarted) << "palette " << number;
    }
    settle();
    // Both views asked once their artwork was ready; the coordinator started both in one animation.
    EXPECT_EQ(arrivalBatches(), batches + 1);
    for (const auto& [number, display] : {std::pair(1, left), std::pair(2, right)}) {
        const auto& transition = palette(number, display)->itemTransitions().presentation();
        EXPECT_TRUE(!transition || transition->hasStarted) << "palette " << number;
        EXPECT_EQ(palette(number, display)->itemTransitions().itemTransitionAnimationStep(), 1U);
    }
}

TEST_F(PaletteWindowItemTransitionsTest, ArrivingCellsWaitForTheirIconsBeforeTheirTransitionStarts) {
    store->setPalettes({spacerPalette(1, left, PaletteEdge::bottom)});
    startCoordinator();
    settle();
    ASSERT_EQ(coordinator->controllers().size(), 1U);
    ASSERT_TRUE(window(uuidNumber(1), left)->showsItemViews());
    const std::size_t batches = arrivalBatches();

    const std::shared_ptr<PaletteModel> arriving = palette(1, left);
    PaletteConfiguration configuration = arriving->configuration();
    PaletteItem file = PaletteItem::makeBareItem(uuidNumber(109), PaletteItemKind::file);
    file.path = "/Items/Arriving.txt";
    configuration.items.push_back(file);
    configuration.clampSectionsToItems();
    arriving->setConfiguration(configuration);

    // The file's icon is being read: however many turns pass, the transition waits for it.
    settle();
    ASSERT_TRUE(arriving->itemTransitions().presentation());
    EXPECT_FALSE(arriving->itemTransitions().presentation()->hasStarted);
    EXPECT_EQ(arrivalBatches(), batches);

    // Its answer (here: no artwork, so the fallback shows) lets the transition start.
    iconWork.runUntilIdle();
    settle();
    const auto& transition = arriving->itemTransitions().presentation();
    EXPECT_TRUE(!transition || transition->hasStarted);
    EXPECT_EQ(arrivalBatches(), batches + 1);
}

} // namespace
} // namespace zelmar::test_support
