#pragma once

// PaletteModelTable: the central model's table of palette models, one for every stored palette on
// every display record it targets, and the ownership and icon-sizing states that the models of one
// palette share. It brings the table in line with the stored palettes and displays; what follows a
// change (delivery, decorations, monitors) is the central model's.
// - A configuration change never rebuilds a model: the model takes its new per-display
//   configuration in place.
// - Per-palette states live from the first reconciliation that sees the palette until the first
//   one after its deletion, so a palette moved between displays keeps them.
// - The published table is replaced only as a whole, and each replacement notifies; it is ordered
//   by the text of the palette identifier, then of the display record identifier. An index made
//   with each replacement finds a palette's models without a walk of the table: the layout, the
//   windows and the deliveries look models up one by one for every palette.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "central/palette_states.h"
#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "layout/content/palette_content_placement.h"
#include "model/palettes/palette_configuration.h"
#include "palette_model/palette_model.h"

namespace zelmar {

class PaletteModelTable {
public:
    using PaletteModels = std::vector<std::shared_ptr<PaletteModel>>;
    // Makes the model of a palette on one display, with the states its palette's models share;
    // `computesCells` is false while the model waits for its first resolution.
    using ModelFactory = std::function<std::shared_ptr<PaletteModel>(
        const PaletteConfiguration&, const std::shared_ptr<PaletteApplicationOwnershipState>&,
        const std::shared_ptr<IconSizingAccess>&, bool computesCells)>;

    PaletteModelTable(std::shared_ptr<PaletteStateFactory> states, PathDisplayName displayName);

    // What a reconciliation made of the published table.
    struct Reconciliation {
        PaletteModels models;
        // New models that wait for their first resolution; they have not laid out yet.
        PaletteModels uncomputed;
        // Whether models were added or removed, so the table must be published again.
        bool changed = false;
    };
    // The table that `palettes` on `displayRecordIDs` call for: existing models take their new
    // configuration, a palette's new display shows what its siblings resolved at once (without
    // animating), and models of palettes or displays that are gone leave. Not yet published.
    Reconciliation reconcile(const std::vector<PaletteConfiguration>& palettes, const std::set<Uuid>& displayRecordIDs,
                             const ModelFactory& make);
    void publish(PaletteModels models);

    const PaletteModels& models() const { return models_.get(); }
    // The first model of the palette in table order, on the display record when one is given.
    std::shared_ptr<PaletteModel> model(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) const;
    PaletteModels modelsOnDisplays(const std::set<Uuid>& displayRecordIDs) const;
    std::shared_ptr<PaletteApplicationOwnershipState> applicationOwnership(const Uuid& paletteID) const;
    std::shared_ptr<PaletteIconSizingState> iconSizingState(const Uuid& paletteID) const;
    const std::map<Uuid, std::shared_ptr<PaletteApplicationOwnershipState>>& applicationOwnershipByPalette() const {
        return ownershipByPalette_;
    }

    // By palette identifier text, then display record identifier text.
    static void sort(PaletteModels& models);

private:
    std::shared_ptr<PaletteStateFactory> states_;
    PathDisplayName displayName_;
    Observed<PaletteModels> models_;
    // Where each palette's models stand in the published table, in table order.
    std::unordered_map<Uuid, std::vector<std::size_t>> positionsByPalette_;
    std::map<Uuid, std::shared_ptr<PaletteApplicationOwnershipState>> ownershipByPalette_;
    std::map<Uuid, std::shared_ptr<PaletteIconSizingState>> iconSizingByPalette_;
};

} // namespace zelmar
