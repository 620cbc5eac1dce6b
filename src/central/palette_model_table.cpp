/*
 * Keeps the table of palette models and the two states shared by each palette's models.
 * Reconciliation works on a copy of the published list: it prunes the states of deleted palettes,
 * updates or creates one model per palette and target display, then drops the models that are no
 * longer called for. The copy shares its models with the published table, so configuration changes
 * reach those at once, while additions and removals show only after the caller passes the result
 * to publish. Publishing also rebuilds the index that single-model lookups go through.
 */
#include "central/palette_model_table.h"

#include <algorithm>
#include <iterator>

#include "foundation/url.h"
#include "model/placement/palette_instance_id.h"

namespace zelmar {

PaletteModelTable::PaletteModelTable(std::shared_ptr<PaletteStateFactory> states, PathDisplayName displayName)
    : states_(std::move(states)), displayName_(std::move(displayName)) {}

PaletteModelTable::Reconciliation PaletteModelTable::reconcile(const std::vector<PaletteConfiguration>& palettes,
                                                               const std::set<Uuid>& displayRecordIDs,
                                                               const ModelFactory& make) {
    Reconciliation result{.models = models(), .uncomputed = {}, .changed = false};
    PaletteModels& working = result.models;
    std::set<Uuid> paletteIDs;
    for (const PaletteConfiguration& palette : palettes) {
        paletteIDs.insert(palette.id);
    }
    // Pruning goes by the stored palettes and not by their displays, so a palette that currently
    // targets no display keeps both states.
    std::erase_if(ownershipByPalette_, [&](const auto& entry) { return !paletteIDs.contains(entry.first); });
    std::erase_if(iconSizingByPalette_, [&](const auto& entry) { return !paletteIDs.contains(entry.first); });

    // Where each palette's models stand in the working table, in table order.
    std::unordered_map<Uuid, std::vector<std::size_t>> positions;
    // These indices stay valid throughout the loop below because new models are only appended;
    // removal and sorting, which would shift them, come after the last use.
    for (std::size_t index = 0; index < working.size(); ++index) {
        positions[working[index]->id()].push_back(index);
    }
    std::set<PaletteInstanceID> desired;
    for (const PaletteConfiguration& palette : palettes) {
        // The subscript inserts an empty pointer for a palette seen for the first time, and the
        // check that follows fills it. Later passes find the same state again, so models made at
        // different times share it.
        auto& iconSizing = iconSizingByPalette_[palette.id];
        if (!iconSizing) {
            iconSizing = states_->makeIconSizingState();
        }
        auto& ownership = ownershipByPalette_[palette.id];
        if (!ownership) {
            ownership = states_->makeOwnershipState();
            if (displayName_) {
                ownership->setDisplayName(
                    [name = displayName_](const std::string& path) { return name(Url::fileURL(path)); });
            }
        }
        // Runs on each pass, also for a state that already existed, and before any model of the
        // palette is made or updated.
        ownership->applyConfiguration(palette);
        // Only a palette shown on every display depends on displayRecordIDs. One with its own
        // targets gets a model for each of them, even for a record that is not in that set.
        const std::set<Uuid> targets = palette.displayMode == PaletteDisplayMode::everyDisplay
                                           ? displayRecordIDs
                                           : palette.targetDisplayRecordIDs();
        for (const Uuid& target : targets) {
            PaletteConfiguration configuration = palette.resolvedForDisplay(target);
            desired.insert({palette.id, target});
            std::vector<std::size_t>& siblings = positions[palette.id];
            const auto found = std::find_if(siblings.begin(), siblings.end(), [&](std::size_t index) {
                return working[index]->displayRecordID() == target;
            });
            if (found != siblings.end()) {
                PaletteModel& existing = *working[*found];
                // An equal configuration is not assigned again. A differing one leaves
                // result.changed alone, since the list holds the same model before and after.
                if (existing.configuration() != configuration) {
                    existing.setIsApplyingExternalUpdate(true);
                    existing.setConfiguration(std::move(configuration));
                    existing.setIsApplyingExternalUpdate(false);
                }
                continue;
            }
            // A new display of a palette shows what its siblings resolved at once, without animating.
            const auto sibling = std::find_if(siblings.begin(), siblings.end(), [&](std::size_t index) {
                // Models about to be removed still count here. When a palette moves from display A
                // to display B, A's model is in the working table until the loop ends, so B's new
                // model takes over its resolved items and need not wait.
                return working[index]->hasCompletedInitialItemResolution();
            });
            const bool hasSibling = sibling != siblings.end();
            // hasSibling doubles as computesCells: without a resolved sibling the model is made
            // idle and reported in uncomputed.
            std::shared_ptr<PaletteModel> model = make(configuration, ownership, iconSizing, hasSibling);
            if (!hasSibling) {
                result.uncomputed.push_back(model);
            } else {
                // Suppression is set before the items arrive, so that it is already in force when
                // they change what the model presents.
                model->setSuppressesNextPresentationAnimation(true);
                model->setResolvedItems(working[*sibling]->resolvedItems());
                model->setHasCompletedInitialItemResolution(true);
            }
            // The index is recorded before the append, when size() is the position the new model
            // will get. From then on the model counts as a sibling for the palette's remaining
            // targets.
            siblings.push_back(working.size());
            working.push_back(std::move(model));
            result.changed = true;
        }
    }

    // Counted after the additions, so a move is not mistaken for no change: one model plus one
    // added makes two, and removing the old one leaves one, which differs from two.
    const std::size_t countBeforeRemoval = working.size();
    std::erase_if(working, [&](const auto& model) {
        return !desired.contains(PaletteInstanceID{model->id(), model->displayRecordID()});
    });
    if (working.size() != countBeforeRemoval) {
        result.changed = true;
    }
    // Without additions or removals the copy is still in its published order and needs no sorting.
    if (result.changed) {
        sort(working);
    }
    return result;
}

// Takes the list in the order given and does not sort it, so a caller that built it by other means
// has to sort first. The index is filled before the list is moved into the observed value, as the
// parameter can't be read afterwards.
void PaletteModelTable::publish(PaletteModels models) {
    positionsByPalette_.clear();
    for (std::size_t index = 0; index < models.size(); ++index) {
        positionsByPalette_[models[index]->id()].push_back(index);
    }
    models_.setAlwaysNotify(std::move(models));
}

std::shared_ptr<PaletteModel> PaletteModelTable::model(const Uuid& paletteID,
                                                       const std::optional<Uuid>& displayRecordID) const {
    // Read as a whole, as a walk would: a lookup observes the table.
    const PaletteModels& table = models();
    const auto positions = positionsByPalette_.find(paletteID);
    if (positions == positionsByPalette_.end()) {
        return nullptr;
    }
    // Positions ascend, so without a display the first one answers. With positions 3 and 4 and a
    // display that only the model at 4 has, 3 is passed over; if neither has it, the result is
    // null.
    for (const std::size_t index : positions->second) {
        if (!displayRecordID || table[index]->displayRecordID() == *displayRecordID) {
            return table[index];
        }
    }
    return nullptr;
}

PaletteModelTable::PaletteModels PaletteModelTable::modelsOnDisplays(const std::set<Uuid>& displayRecordIDs) const {
    PaletteModels models;
    std::copy_if(this->models().begin(), this->models().end(), std::back_inserter(models),
                 [&](const auto& model) { return displayRecordIDs.contains(model->displayRecordID()); });
    return models;
}

// Null for a palette that no reconciliation has seen yet, or that the latest one found deleted.
std::shared_ptr<PaletteApplicationOwnershipState> PaletteModelTable::applicationOwnership(const Uuid& paletteID) const {
    const auto found = ownershipByPalette_.find(paletteID);
    return found != ownershipByPalette_.end() ? found->second : nullptr;
}

std::shared_ptr<PaletteIconSizingState> PaletteModelTable::iconSizingState(const Uuid& paletteID) const {
    const auto found = iconSizingByPalette_.find(paletteID);
    return found != iconSizingByPalette_.end() ? found->second : nullptr;
}

void PaletteModelTable::sort(PaletteModels& models) {
    std::sort(models.begin(), models.end(), [](const auto& a, const auto& b) {
        const std::string paletteA = a->id().uuidString();
        const std::string paletteB = b->id().uuidString();
        if (paletteA != paletteB) {
            return paletteA < paletteB;
        }
        return a->displayRecordID().uuidString() < b->displayRecordID().uuidString();
    });
}

} // namespace zelmar
