// The customization popover's actions and the own-icon request, as the controller carries them
// out over the central model and the store.

#include "support/app/app_core_fixture.h"
#include "support/foundation/log_contains.h"
#include "support/foundation/run_for.h"
#include "support/qt/qt_application.h"

#include "app/core/customization/item_customization_popovers.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace zelmar::app {
namespace {

class ItemCustomizationPopoversTest : public AppCoreTest {
protected:
    void SetUp() override {
        // The first launch opens the palettes editor, whose views are widgets.
        test_support::qtApplication();
        AppCoreTest::SetUp();
        launch();
        const std::vector<DisplaySnapshot> snapshots =
            components().dockObservation.reservationEnvironment->adjustedSnapshots();
        std::set<std::string> confirmed;
        for (const DisplaySnapshot& snapshot : snapshots) {
            confirmed.insert(snapshot.snapshotID());
        }
        components().store.displayDirectory->applySnapshots(snapshots, confirmed);
        record = components().store.displayDirectory->attachedDisplays().front().id();
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Files", record);
        report.id = Uuid::random();
        report.kind = PaletteItemKind::file;
        report.path = "/Users/Shared/Report.pdf";
        divider = PaletteItem::makeDivider(Uuid::random());
        palette.items = {report, divider};
        palette.clampSectionsToItems();
        paletteID = palette.id;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        components().central.zelmarModel->applyResolvedItems({ResolvedItem{report, Url::fileURL(report.path)}},
                                                             paletteID, false, true);
        executor.runUntilIdle();
    }

    PaletteItemCustomizationRequest requestFor(const PaletteItem& item, bool supportsCustomLabel = true) const {
        PaletteItemCustomizationRequest request;
        request.itemID = PalettePresentationItemID::paletteItem(item.id);
        request.target = ItemCustomizationTarget::paletteItem(paletteID, item.id);
        request.itemName = "Report";
        request.supportsCustomLabel = supportsCustomLabel;
        return request;
    }
    PaletteInstanceID instance() const { return {paletteID, record}; }
    std::shared_ptr<ItemCustomizationPopoverSession> sessionFor(const PaletteItemCustomizationRequest& request) {
        return makeItemCustomizationPopoverSession(delegate->controller()->itemCustomizationServices(), request,
                                                   instance());
    }
    void removeReport() {
        PaletteConfiguration palette = *controller().store().palette(paletteID);
        palette.items.eraseIf([&](const PaletteItem& item) { return item.id == report.id; });
        palette.clampSectionsToItems();
        controller().store().updatePalette(palette);
        executor.runUntilIdle();
    }

    // The icon search runs on a real work queue: the main executor is driven until its answer has
    // come back.
    void runUntil(const std::function<bool()>& done) { test_support::runUntil(executor, done); }

    Uuid record;
    Uuid paletteID;
    PaletteItem report;
    PaletteItem divider;
};

TEST_F(ItemCustomizationPopoversTest, ThePopoversActionsEditTheCurrentTargetAndBecomeNoOpsOnceItIsGone) {
    const auto session = sessionFor(requestFor(report, false));
    const ItemCustomizationPopoverActions& actions = session->actions();
    actions.setCustomName("Quarterly");
    EXPECT_EQ(actions.loadCustomName(), "Quarterly");
    actions.setCustomLabel(FolderLabelColor::red);
    EXPECT_EQ(actions.loadCustomLabel(), std::nullopt) << "the request takes no label colour";
    actions.setSquircleScale(true, ItemCustomizationAppearance::dark);
    EXPECT_TRUE(actions.existingIconSquircleScaleForAppearance(ItemCustomizationAppearance::dark));
    EXPECT_EQ(actions.iconPreviewForAppearance(ItemCustomizationAppearance::all).kind,
              ItemCustomizationIconPreview::Kind::empty);

    removeReport();
    EXPECT_EQ(actions.loadCustomName(), std::nullopt);
    actions.setCustomName("Ignored");
    TaskHandle<Expected<void, Error>> cleared = spawn(executor, actions.clearImage(ItemCustomizationAppearance::all));
    executor.runUntilIdle();
    Expected<void, Error> outcome;
    spawn(executor, [](TaskHandle<Expected<void, Error>> handle, Expected<void, Error>* into) -> Task<void> {
        *into = co_await handle;
    }(cleared, &outcome));
    executor.runUntilIdle();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().domain, ErrorDomain::task) << "clearing a removed item's icon is cancelled";
}

// The popover previews a picture it just imported as soon as the icon cache has decoded it.
TEST_F(ItemCustomizationPopoversTest, AnImportedIconIsPreviewedOnceItIsDecoded) {
    const Bytes pixels(64 * 64 * 4, 200);
    const Bytes png = *host.imageCodec->encodePNG(*ImageRepresentation::make(64, 64, Size{64, 64}, pixels));
    const std::filesystem::path path = world->root() / "Icon.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto session = sessionFor(requestFor(report));
    session->handleFileImporterResult(std::vector<Url>{Url::fileURL(path.string())});
    runUntil([&] { return !session->isWorking(); });
    ASSERT_FALSE(session->failureMessage()) << *session->failureMessage();
    ASSERT_TRUE(session->hasSelectedImage());
    runUntil([&] { return !session->isRendering(); });
    EXPECT_FALSE(session->isRendering()) << "the preview still waits for the icon";
    EXPECT_TRUE(session->customImage());
}

TEST_F(ItemCustomizationPopoversTest, ADividerHasNoTargetAndDismissingEndsThePresentationOnce) {
    EXPECT_FALSE(customizationTarget(controller().store(), PalettePresentationItemID::paletteItem(divider.id),
                                     paletteID, controller().linkReads()));
    EXPECT_EQ(customizationTarget(controller().store(), PalettePresentationItemID::paletteItem(report.id), paletteID,
                                  controller().linkReads()),
              ItemCustomizationTarget::paletteItem(paletteID, report.id));

    // The window waits for the report's icon, read on the icon queue, at most until its deadline.
    clock.advance(std::chrono::seconds(5), executor);
    executor.runUntilIdle();
    PaletteWindowController* window = components().paletteWindows.coordinator->controller(instance());
    ASSERT_TRUE(window) << "the palette has its window";
    const std::shared_ptr<PaletteModel> palette = components().central.zelmarModel->paletteModel(paletteID, record);
    ASSERT_TRUE(palette);
    components().central.zelmarModel->beginEditingPalette(*palette);
    executor.runUntilIdle();
    components().central.zelmarModel->itemCustomizationRequested().emit(instance(), requestFor(report));
    ASSERT_TRUE(window->itemCustomizationPresentation()) << "the palette's window shows the popover";
    const std::shared_ptr<ItemCustomizationPopoverSession> session = window->itemCustomizationPresentation()->session;
    window->dismissItemCustomization();
    EXPECT_TRUE(session->isDismissed());
    EXPECT_FALSE(window->itemCustomizationPresentation()) << "the palette's popover presentation ended";
}

TEST_F(ItemCustomizationPopoversTest, TheOwnIconRequestIsCancelledForAnItemWithAnIconAndShowsAnAlertWhenNoneIsFound) {
    const std::filesystem::path bundle = world->root() / "Applications" / "Plain.app";
    std::filesystem::create_directories(bundle / "Contents" / "Resources");
    const SquircleJailbreakCandidate candidate{Url::fileURL(bundle.string(), DirectoryHint::isDirectory),
                                               Url::fileURL((bundle / "Contents/Resources/Missing.icns").string())};
    const PaletteItemCustomizationRequest request = requestFor(report);
    world->calls().clear();
    {
        // The alert waits for the menu the user is in to close.
        const platform::EventLoop::TrackingScope menu = host.eventLoop->enterEventTracking();
        components().central.zelmarModel->squircleJailbreakRequested().emit(instance(), request, candidate);
        runUntil([&] { return test_support::logContains(log, "Raduzaro Vuruduzar failed for " + bundle.string()); });
        executor.runUntilIdle();
        EXPECT_EQ(world->calls().count("Alerts.runModal"), 0U);
    }
    runUntil([&] { return world->calls().count("Alerts.runModal") > 0; });
    EXPECT_TRUE(test_support::logContains(log, "Raduzaro Vuruduzar failed for " + bundle.string()));
    std::vector<std::string> alerts;
    for (const platform::sim::Call& call : world->calls().all()) {
        if (call.name() == "Alerts.runModal") {
            alerts.push_back(call.arguments.front());
        }
    }
    EXPECT_EQ(alerts, std::vector<std::string>{"Raduzaro Vuruduzar Failed"});

    ItemCustomization iconed;
    iconed.id = Uuid::random();
    iconed.target = request.target;
    iconed.darkIcon = CustomIconAssetReference{Uuid::random()};
    controller().store().setItemCustomizations({iconed});
    executor.runUntilIdle();
    log.clear();
    components().central.zelmarModel->squircleJailbreakRequested().emit(instance(), request, candidate);
    executor.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Cancelled Raduzaro Vuruduzar for " + bundle.string() +
                                                   " after the item or its customization changed"));
    EXPECT_FALSE(test_support::logContains(log, "Raduzaro Vuruduzar failed"));
}

} // namespace
} // namespace zelmar::app
