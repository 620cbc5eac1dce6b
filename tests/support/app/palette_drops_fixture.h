#pragma once

// A palette drawn in a root view by the application core on a simulated Mac, with the helpers of
// drag tests: where its cells lie on screen, drags of the simulated Finder and of the user, and the
// paths the store keeps for the palette.

#include "support/app/app_core_fixture.h"
#include "support/foundation/run_for.h"
#include "support/palette/root_view/root_view_points.h"
#include "support/qt/qt_application.h"

#include "app/core/palette_views.h"
#include "central/zelmar_model.h"
#include "dragdrop/drop/palette_drop_execution.h"
#include "palette/root_view/palette_root_view.h"
#include "platform/files/file_events.h"
#include "platform/sim/ui/world_user_interface.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::app {

// File events whose streams never report: the program sees no change on disk by itself.
class SilentFileEvents final : public platform::FileEvents {
public:
    using platform::FileEvents::createStream;
    Expected<std::unique_ptr<platform::FileEventStream>, Error>
    createStream(const std::vector<std::string>&, platform::FileEventStreamDepth, Executor&, Callback) override {
        return std::unique_ptr<platform::FileEventStream>(std::make_unique<Stream>());
    }

private:
    struct Stream final : platform::FileEventStream {
        void flush() override {}
    };
};

class PaletteDropsTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        test_support::qtApplication();
        if (!watchesFiles) {
            host.fileEvents = std::make_shared<SilentFileEvents>();
        }
        launch();
        if (!watchesFiles) {
            // The folder icons' own watch reports a shown folder that went missing as a change of
            // its directory; it is a file watcher too.
            components().central.watchedDirectoryChanges.disconnect();
        }
        record = settleOnTheWorldsDisplays().id();
        folder = makeFolder("Inbox");
        report = makeFile("Report.txt");
    }

    void TearDown() override {
        view.reset();
        AppCoreTest::TearDown();
    }

    std::filesystem::path makeFolder(const std::string& name) {
        const std::filesystem::path path = world->homeDirectory() / "Desktop" / name;
        std::filesystem::create_directories(path);
        return path;
    }
    std::filesystem::path makeFile(const std::string& name) {
        const std::filesystem::path path = world->homeDirectory() / "Documents" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << name;
        return path;
    }
    PaletteItem pinned(PaletteItemKind kind, const std::filesystem::path& path) {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), kind);
        item.path = path.string();
        return item;
    }

    enum class Resolution { givenHere, byTheItemStore };

    // A palette of `items` on the first display, resolved and drawn in a root view. Resolved here,
    // each item is what its path names; by the item store, as the program resolves them.
    void showPalette(std::vector<PaletteItem> items, Resolution resolution = Resolution::givenHere) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Drops", record);
        palette.items = items;
        palette.clampSectionsToItems();
        palette.includesRunningApplications = false;
        showConfiguredPalette(std::move(palette), resolution);
    }
    // `palette` on the first display, its items resolved, drawn in a root view.
    void showConfiguredPalette(PaletteConfiguration palette, Resolution resolution = Resolution::givenHere) {
        const std::vector<PaletteItem> items = palette.items;
        paletteID = palette.id;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        if (resolution == Resolution::byTheItemStore) {
            components().central.zelmarModel->refreshPaletteItems(paletteID);
            test_support::runUntil(executor, [&] { return allResolved(items.size()); });
            ASSERT_TRUE(allResolved(items.size())) << "the item store does not resolve the palette";
        } else {
            resolveHere(items);
        }
        model = components().central.zelmarModel->paletteModel(paletteID, record);
        ASSERT_NE(model, nullptr);
        view = components().paletteViews().contentFactory()(model, presentation, [](std::uint64_t) {});
        view->resize(500, 140);
        draw();
    }

    bool allResolved(std::size_t count) {
        const std::shared_ptr<PaletteModel> shown = components().central.zelmarModel->paletteModel(paletteID, record);
        if (!shown || shown->displayedPresentationItems().size() != count) {
            return false;
        }
        return std::all_of(shown->displayedPresentationItems().begin(), shown->displayedPresentationItems().end(),
                           [](const PalettePresentationItem& cell) {
                               return cell.resolvedItem() &&
                                      cell.resolvedItem()->status == ResolvedItem::Status::resolved;
                           });
    }

    void resolveHere(const std::vector<PaletteItem>& items) {
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : items) {
            ResolvedItem one{item, Url::fileURL(item.path, item.kind == PaletteItemKind::folder
                                                               ? DirectoryHint::isDirectory
                                                               : DirectoryHint::notDirectory)};
            one.displayName = std::filesystem::path(item.path).filename().string();
            resolved.push_back(std::move(one));
        }
        components().central.zelmarModel->applyResolvedItems(resolved, paletteID, false, true);
        executor.runUntilIdle();
    }

    // A folder and two files, in plain edit mode.
    std::array<PaletteItem, 3> showThreeItemsEdited() {
        const std::array<PaletteItem, 3> items{pinned(PaletteItemKind::folder, folder),
                                               pinned(PaletteItemKind::file, report),
                                               pinned(PaletteItemKind::file, makeFile("Third.txt"))};
        showPalette({items.begin(), items.end()});
        components().central.zelmarModel->beginEditingPalette(*model);
        draw();
        return items;
    }

    void draw() {
        QCoreApplication::processEvents();
        executor.runUntilIdle();
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
        executor.runUntilIdle();
    }

    PaletteRootView& root() { return dynamic_cast<PaletteRootView&>(*view); }
    PaletteDropState& dropState() { return *components().paletteViews().dropState({paletteID, record}); }

    // Where a point of the palette content lies on screen.
    Point onScreen(double x, double y) {
        const PaletteRenderedLayout& layout = *root().lastLayout();
        const Rect point = layout.toScreen(Rect{x, y, 0, 0});
        return {point.minX(), point.minY()};
    }
    Point cellCentre(std::size_t index) {
        const Rect& cell = root().lastLayout()->cells.at(index);
        return onScreen(cell.midX(), cell.midY());
    }
    // Between two cells (just past the first's centre).
    Point afterCentreOf(std::size_t index) {
        const Rect& cell = root().lastLayout()->cells.at(index);
        return onScreen(cell.midX() + cell.width() / 4, cell.midY());
    }

    platform::ExternalDrag finderDrag(Point location, std::vector<std::filesystem::path> files,
                                      std::uint64_t modifiers = 0) {
        platform::ExternalDrag drag;
        drag.location = location;
        for (const auto& file : files) {
            platform::PasteboardItem item;
            (void)item.setString(platform::PasteboardType::fileURL, Url::fileURL(file.string()).absoluteString());
            drag.items.push_back(std::move(item));
        }
        drag.sourceOperationMask =
            platform::DragOperation::copy | platform::DragOperation::generic | platform::DragOperation::move;
        drag.modifierFlags = modifiers;
        return drag;
    }

    std::vector<std::string> storedPaths() {
        std::vector<std::string> paths;
        const std::optional<PaletteConfiguration> palette = controller().store().palette(paletteID);
        if (!palette) {
            return paths;
        }
        for (const PaletteItem& item : palette->items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    // A second palette of `items` on the first display beside the shown one, its items resolved here.
    std::shared_ptr<PaletteModel> showSecondPalette(const std::vector<PaletteItem>& items) {
        PaletteConfiguration other = PaletteConfiguration::makeNew("Other", record);
        other.items = items;
        other.clampSectionsToItems();
        other.includesRunningApplications = false;
        controller().store().setPalettes({*controller().store().palette(paletteID), other});
        executor.runUntilIdle();
        const Uuid shown = std::exchange(paletteID, other.id);
        resolveHere(items);
        paletteID = shown;
        return components().central.zelmarModel->paletteModel(other.id, record);
    }

    // Drops pinned `item` of palette `from` at `gap` of `to` as the drop destination does, with the
    // drag (from the first display unless `fromDisplay` says otherwise) recorded in the registry
    // meanwhile; whether the drop was handled.
    bool dropItem(const PaletteItem& item, const Uuid& from, const std::shared_ptr<PaletteModel>& to, std::int64_t gap,
                  std::optional<Uuid> fromDisplay = std::nullopt) {
        DragSessionRegistry& registry = components().paletteViews().dragSessions();
        PaletteDropDelegate drop;
        drop.palette = to;
        drop.appModel = components().central.zelmarModel;
        drop.dropState = components().paletteViews().dropState({to->id(), record});
        drop.metrics = to->layoutMetrics();
        drop.services = {&registry, &components().paletteViews().dragCursor(), components().central.centralItemStore};
        registry.begin({DragSessionRegistry::ActiveDrag::PaletteItem{item.id}, from, fromDisplay.value_or(record),
                        PaletteLayoutItemKind::item(), std::nullopt});
        const PaletteDropOutcome outcome = performPaletteItemDrop(drop, item.id, from, gap);
        registry.end();
        executor.runUntilIdle();
        return outcome.handled;
    }

    platform::sim::WorldDrags& finder() { return world->ui().drags(); }
    platform::sim::WorldDrags& user() { return world->ui().drags(); }

    // The user presses on a cell and moves the pointer far enough to start dragging it.
    void startDraggingCell(std::size_t index) {
        PaletteRootView& view = root();
        const QPointF at = test_support::cellCentreInView(view, index);
        test_support::sendLeftMouse(view, QEvent::MouseButtonPress, at);
        test_support::sendLeftMouse(view, QEvent::MouseMove, at + QPointF(0, -12));
        executor.runUntilIdle();
    }

    // What a drag leaves in the palette once it is over: no session, gap, hidden cell or target,
    // at most a gap that is closing, and no transient cells.
    void expectNoDropLeftOver() {
        EXPECT_FALSE(dropState().isDropSessionActive());
        EXPECT_FALSE(dropState().gap());
        EXPECT_FALSE(dropState().hiddenItemID());
        EXPECT_FALSE(dropState().targetedItemID());
        if (const auto& shown = dropState().gapPresentation()) {
            EXPECT_EQ(shown->targetScale, 0) << "only a closing gap may be left";
        }
        EXPECT_EQ(model->dragGap().transientCellDelta(), 0);
    }

    // Set by a test's fixture before SetUp: false leaves the program without file events and
    // without the folder icons' watch, so that only its own steps refresh what a change on disk
    // touched.
    bool watchesFiles = true;
    Uuid record;
    Uuid paletteID;
    std::filesystem::path folder;
    std::filesystem::path report;
    std::shared_ptr<PaletteModel> model;
    std::shared_ptr<PaletteWindowFramePresentation> presentation = PaletteWindowFramePresentation::create(executor);
    std::unique_ptr<QWidget> view;
};

} // namespace zelmar::app
