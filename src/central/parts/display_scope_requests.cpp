/*
 * Turns a palette editor's choice of scope into two callbacks, one that reads the present scope
 * and one that writes the new one, and hands both to the selection in use. They reach the models
 * through weak pointers, so a waiting request keeps nothing alive. `stop` only redirects later
 * requests.
 */
#include "central/parts/display_scope_requests.h"

#include "central/zelmar_model.h"

namespace zelmar {

DisplayScopeRequests::DisplayScopeRequests(DisplayScopeSelection* selection)
    : selection_(selection != nullptr ? selection : &immediate_) {}

void DisplayScopeRequests::stop() {
    selection_ = &immediate_;
}

void DisplayScopeRequests::request(ZelmarModel& central, RunningApplicationDisplayScope scope,
                                   const PaletteInstanceID& instance) {
    const std::shared_ptr<PaletteModel> model = central.paletteModel(instance.paletteID, instance.displayRecordID);
    if (!model) {
        return;
    }
    // Permission may arrive much later: by then the palette model may be gone or replaced.
    const std::weak_ptr<PaletteModel> weakModel = model;
    auto reader = [weak = central.weak_from_this(), weakModel,
                   instance]() -> std::optional<RunningApplicationDisplayScope> {
        const auto self = weak.lock();
        const auto palette = weakModel.lock();
        // A palette model that still locks is not enough: the central model may now hold another
        // one for this instance.
        if (!self || !palette || self->paletteModel(instance.paletteID, instance.displayRecordID) != palette) {
            return std::nullopt;
        }
        return palette->configuration().runningApplicationDisplayScope;
    };
    auto applier = [weakModel](RunningApplicationDisplayScope newScope) {
        if (const auto palette = weakModel.lock()) {
            // Copied when the scope is applied, so edits made while the request waited are kept.
            PaletteConfiguration changed = palette->configuration();
            changed.runningApplicationDisplayScope = newScope;
            palette->setConfiguration(std::move(changed));
        }
    };
    selection_->request(scope, model->configuration().id, std::move(reader), std::move(applier));
}

} // namespace zelmar
