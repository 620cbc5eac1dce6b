/*
 * Hands each draw to one long-lived painter, with the material set at that moment.
 */
#include "ui/drawing/visual_effect_background.h"

namespace zelmar::ui {

void VisualEffectBackground::paint(QPainter& painter, const QPainterPath& shape, const MaterialContext& context) {
    painter_.drawMaterial(painter, shape, material_, context);
}

} // namespace zelmar::ui
