/*
 * Gathers the shared services, creates a palette model from them and wires it back to the central
 * model. The order in `make` matters: the attachment state is set before the first computation,
 * and the callbacks come last, so nothing reaches the central model through them while the model
 * is being prepared.
 */
#include "central/parts/palette_model_factory.h"

#include <utility>

#include "central/zelmar_model.h"

namespace zelmar {

PaletteModelFactory::PaletteModelFactory(ZelmarStore& store, std::shared_ptr<PalettePresentation> presentation,
                                         PathDisplayName displayName,
                                         std::shared_ptr<const NameLineBreaker> nameLineBreaker,
                                         std::shared_ptr<const SymbolicLinkReads> linkReads)
    : store_(store), presentation_(std::move(presentation)), displayName_(std::move(displayName)),
      nameLineBreaker_(std::move(nameLineBreaker)), linkReads_(linkReadsOrUnresolved(std::move(linkReads))) {}

std::shared_ptr<PaletteModel>
PaletteModelFactory::make(const PaletteConfiguration& configuration,
                          const std::shared_ptr<PaletteApplicationOwnershipState>& ownership,
                          const std::shared_ptr<IconSizingAccess>& iconSizing, bool computesCells,
                          bool displayIsAttached, const std::weak_ptr<ZelmarModel>& central) const {
    PaletteModelServices services;
    services.store = &store_;
    services.presentation = presentation_;
    services.applicationOwnership = ownership;
    services.iconSizingState = iconSizing;
    services.displayName = displayName_;
    services.nameLineBreaker = nameLineBreaker_;
    services.linkReads = linkReads_;
    std::shared_ptr<PaletteModel> model = PaletteModel::create(configuration, std::move(services), false);
    // Set before the computation below, so the first cells are already computed for the right
    // attachment state.
    model->setDisplayIsAttached(displayIsAttached);
    // When this is false the model is returned without a computation from here.
    if (computesCells) {
        model->recomputePresentation({.animated = false});
    }
    const std::weak_ptr<ZelmarModel> weak = central;
    // The id is copied because the callback outlives this call, while `configuration` is only a
    // reference.
    const Uuid paletteID = configuration.id;
    model->setDidCommitIconSizing([weak, paletteID] {
        if (const auto self = weak.lock()) {
            self->reloadStoredPaletteConfiguration(paletteID);
        }
    });
    model->setDidEndIconSizing([weak] {
        if (const auto self = weak.lock()) {
            self->iconSizingEnded().emit();
        }
    });
    // The model stores this callback, so a strong pointer to itself in the capture would form a
    // cycle and it would never be freed. If either object is gone the answer is no.
    model->setMayReconcileApplicationPositions([weak, weakModel = std::weak_ptr<PaletteModel>(model)] {
        const auto self = weak.lock();
        const auto palette = weakModel.lock();
        return self && palette && self->mayReconcileApplicationPositions(*palette);
    });
    return model;
}

} // namespace zelmar
