#pragma once

// PaletteItemTransitionBatch: the item transitions palettes asked to start and that have not
// started yet, one generation per palette instance (a later request replaces an earlier one).
// Taking the transitions empties the batch and keeps only those whose model still holds that
// pending transition, so a transition that started, was replaced or vanished meanwhile is dropped.
// A value; main thread only (it reads palette models).

#include "palette_model/palette_model.h"

#include "model/placement/palette_instance_id.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zelmar {

class PaletteItemTransitionBatch {
public:
    struct Transition {
        std::shared_ptr<PaletteModel> model;
        std::uint64_t generation = 0;
    };

    // Records the request when the model's pending transition has this generation.
    void add(const PaletteModel& model, std::uint64_t generation);
    std::vector<Transition> takeTransitions(const std::vector<std::shared_ptr<PaletteModel>>& models);

    bool isEmpty() const { return generations_.empty(); }
    const std::map<PaletteInstanceID, std::uint64_t>& generations() const { return generations_; }

    // The model's transition of this generation has not started yet.
    static bool isPending(const PaletteModel& model, std::uint64_t generation);

private:
    std::map<PaletteInstanceID, std::uint64_t> generations_;
};

} // namespace zelmar
