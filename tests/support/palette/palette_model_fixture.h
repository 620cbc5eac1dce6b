#pragma once

// A palette model on a loaded store (recording backend, manual executor and clock), with the
// recording ownership state, icon-sizing sessions and item store of palette_model_doubles.h.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "palette_model/palette_model.h"
#include "support/files/disk_link_reads.h"
#include "support/palette/palette_content_fixtures.h"
#include "support/palette/palette_model_doubles.h"
#include "support/store/store_fixture.h"

namespace zelmar::test_support {

class PaletteModelTest : public testing::StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
    }

    // A palette on the test display, stored so that edits of it can be written back.
    PaletteConfiguration makePalette(std::vector<PaletteItem> items = {}) {
        PaletteConfiguration palette = testing::makePalette(1);
        palette.singleDisplayRecordID = displayRecordID_;
        palette.includesRunningApplications = true;
        palette.items = std::move(items);
        palette.clampSectionsToItems();
        return palette;
    }

    // Without `computesCells` the model's cells stay empty until something recomputes them.
    std::shared_ptr<PaletteModel> makeModel(PaletteConfiguration palette, bool computesCells = true) {
        store_->setPalettes({palette});
        PaletteModelServices services;
        services.store = store_.get();
        services.presentation = presentation_;
        services.applicationOwnership = ownership_;
        services.iconSizingState = iconSizing_;
        services.displayName = [](const Url& url) { return url.deletingPathExtension().lastPathComponent(); };
        services.linkReads = linkReads_;
        return PaletteModel::create(std::move(palette), std::move(services), computesCells);
    }

    // Runs R1 … R`count` ("com.example.R<n>", process 100 + n, the n-th launch) beside the palette,
    // in place of the applications that ran before.
    void runApplications(int count) {
        ownership_->runningApplications.clear();
        for (int number = 1; number <= count; ++number) {
            const std::string name = "R" + std::to_string(number);
            ownership_->runningApplications.push_back(
                runningApplication("com.example." + name, 100 + number, static_cast<std::uint64_t>(number), name));
        }
    }

    // A model of `palette` showing the running applications, with every pinned item resolved.
    std::shared_ptr<PaletteModel> makeResolvedModel(const PaletteConfiguration& palette) {
        auto model = makeModel(palette);
        model->setAvailableRunningApplications(ownership_->runningApplications);
        std::vector<ResolvedItem> resolved;
        for (const PaletteItem& item : palette.items) {
            resolved.push_back(resolvedItem(item));
        }
        model->setResolvedItems(std::move(resolved));
        return model;
    }

    std::optional<PaletteConfiguration> storedPalette() const { return store_->palette(testing::uuidNumber(1)); }

    const Uuid displayRecordID_ = testing::uuidNumber(700);
    std::unique_ptr<ZelmarStore> store_;
    std::shared_ptr<PalettePresentation> presentation_ = std::make_shared<PalettePresentation>();
    // How the models made from here on resolve links: on the real disk.
    std::shared_ptr<const SymbolicLinkReads> linkReads_ = diskLinkReads();
    std::shared_ptr<RecordingOwnership> ownership_ = std::make_shared<RecordingOwnership>();
    std::shared_ptr<TableIconSizing> iconSizing_ = std::make_shared<TableIconSizing>();
};

} // namespace zelmar::test_support
