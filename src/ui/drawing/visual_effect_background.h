#pragma once

// VisualEffectBackground: a visual-effect material behind a shape, as the platform's visual-effect
// view draws it: blended with what lies behind the window (the backdrop of the context), always in
// its active look, whether or not its window is key. It is made with a material and updated with
// another one; an update changes the material and nothing else, so the treated backdrop it keeps
// between draws stays while the recipe allows. The recipes are ui/drawing/materials.h's.
// Palette backgrounds of the non-Dock materials and the tooltip bubbles draw with it.
// Main thread only.

#include "ui/drawing/materials.h"

#include <QPainterPath>

class QPainter;

namespace zelmar::ui {

class VisualEffectBackground {
public:
    explicit VisualEffectBackground(VisualEffectMaterial material) : material_(material) {}

    VisualEffectMaterial material() const { return material_; }
    void setMaterial(VisualEffectMaterial material) { material_ = material; }

    void paint(QPainter& painter, const QPainterPath& shape, const MaterialContext& context);

private:
    VisualEffectMaterial material_;
    MaterialPainter painter_;
};

} // namespace zelmar::ui
