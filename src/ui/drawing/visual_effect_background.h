#pragma once

// VisualEffectBackground: the wanted visual-effect material of a background as a value. A host
// makes the view from it once (`makeView`) and hands every later value to that view (`update`),
// which then changes only its material. VisualEffectView draws the material as the platform's
// visual-effect view blending behind the window and always active would (materials.h), in the
// shape its host clips it to. Shared by every background that shows a system material: palettes
// of the non-Dock materials, the tooltip bubble, the folder-contents popup. Main thread only.

#include "ui/drawing/materials.h"

#include <QPainterPath>

#include <memory>

class QPainter;

namespace zelmar::ui {

class VisualEffectView {
public:
    explicit VisualEffectView(VisualEffectMaterial material) : material_(material) {}

    VisualEffectMaterial material() const { return material_; }
    void setMaterial(VisualEffectMaterial material) { material_ = material; }

    void paint(QPainter& painter, const QPainterPath& shape, const MaterialContext& context);

private:
    VisualEffectMaterial material_;
    MaterialPainter painter_;
};

struct VisualEffectBackground {
    VisualEffectMaterial material = VisualEffectMaterial::hudWindow;

    bool operator==(const VisualEffectBackground&) const = default;

    std::unique_ptr<VisualEffectView> makeView() const { return std::make_unique<VisualEffectView>(material); }
    void update(VisualEffectView& view) const { view.setMaterial(material); }
};

} // namespace zelmar::ui
