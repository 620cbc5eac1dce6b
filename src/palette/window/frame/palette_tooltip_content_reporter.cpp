/*
 * Moves one owner's tooltip content from presentation to presentation as its view changes windows.
 */
#include "palette/window/frame/palette_tooltip_content_reporter.h"

namespace zelmar {

void PaletteTooltipContentReporter::update(const std::shared_ptr<PaletteWindowFramePresentation>& presentation,
                                           const PaletteTooltipContent& content) {
    const auto remembered = presentation_.lock();
    if (remembered && remembered == presentation) {
        remembered->setTooltipContent(content, owner_);
        return;
    }
    if (!remembered && !presentation) {
        return;
    }
    // Withdraw before presentation_ is overwritten, since the old window can't be reached
    // afterwards. An expired presentation locks to null and is treated like having none.
    if (remembered) {
        remembered->clearTooltipContent(owner_);
    }
    presentation_ = presentation;
    if (presentation) {
        presentation->setTooltipContent(content, owner_);
    }
}

void PaletteTooltipContentReporter::dismantle() {
    if (const auto remembered = presentation_.lock()) {
        remembered->clearTooltipContent(owner_);
    }
    presentation_.reset();
}

} // namespace zelmar
