/*
 * Collects the requested transition generations and hands back those that are still waiting to
 * start. The same pending test runs on adding and on taking, because a model can move on between
 * the two.
 */
#include "palette/coordination/transitions/palette_item_transition_batch.h"

namespace zelmar {

bool PaletteItemTransitionBatch::isPending(const PaletteModel& model, std::uint64_t generation) {
    const auto& presentation = model.itemTransitions().presentation();
    return presentation && presentation->generation == generation && !presentation->hasStarted;
}

void PaletteItemTransitionBatch::add(const PaletteModel& model, std::uint64_t generation) {
    // A generation that is no longer pending is ignored and leaves an earlier request of the
    // instance in place.
    if (isPending(model, generation)) {
        generations_.insert_or_assign(PaletteInstanceID{model.id(), model.displayRecordID()}, generation);
    }
}

std::vector<PaletteItemTransitionBatch::Transition>
PaletteItemTransitionBatch::takeTransitions(const std::vector<std::shared_ptr<PaletteModel>>& models) {
    // The batch is emptied before the models are looked at, so requests whose palette is not among
    // them are dropped as well.
    const std::map<PaletteInstanceID, std::uint64_t> requested = std::exchange(generations_, {});
    std::vector<Transition> transitions;
    for (const std::shared_ptr<PaletteModel>& model : models) {
        const auto found = requested.find(PaletteInstanceID{model->id(), model->displayRecordID()});
        if (found != requested.end() && isPending(*model, found->second)) {
            transitions.push_back({model, found->second});
        }
    }
    return transitions;
}

} // namespace zelmar
