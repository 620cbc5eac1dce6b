#pragma once

// A palette model on a loaded store (recording backend, manual executor and clock), with the
// recording ownership state, icon-sizing sessions and item store of palette_model_doubles.h.

#include <memory>
#include <optional>
#include <vector>

#include "palette/model/palette_model.h"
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

    std::shared_ptr<PaletteModel> makeModel(PaletteConfiguration palette) {
        store_->setPalettes({palette});
        PaletteModelServices services;
        services.store = store_.get();
        services.presentation = presentation_;
        services.applicationOwnership = ownership_;
        services.iconSizingState = iconSizing_;
        services.displayName = [](const Url& url) { return url.deletingPathExtension().lastPathComponent(); };
        return PaletteModel::create(std::move(palette), std::move(services));
    }

    std::optional<PaletteConfiguration> storedPalette() const { return store_->palette(testing::uuidNumber(1)); }

    const Uuid displayRecordID_ = testing::uuidNumber(700);
    std::unique_ptr<ZelmarStore> store_;
    std::shared_ptr<PalettePresentation> presentation_ = std::make_shared<PalettePresentation>();
    std::shared_ptr<RecordingOwnership> ownership_ = std::make_shared<RecordingOwnership>();
    std::shared_ptr<TableIconSizing> iconSizing_ = std::make_shared<TableIconSizing>();
};

} // namespace zelmar::test_support
