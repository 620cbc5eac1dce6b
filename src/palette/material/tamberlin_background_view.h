#pragma once

// TamberlinBackground: the Dock-like material a palette body is drawn with, per system version.
// The platform's live Dock material is out of reach here, so this is a stable, documented
// approximation on the view toolkit's materials, over the sampled wallpaper behind the palette:
//
// | version  | drawn as                                                                      |
// |----------|-------------------------------------------------------------------------------|
// | macOS 15 | the HUD visual-effect material with a 1-point rim (white 0.40 light, 0.16 dark) |
// | macOS 26 | regular glass                                                                 |
// | macOS 27 | clear glass tinted white (light) or black (dark) at the liquid glass tint amount |
//
// Only the corners in `roundedCorners` take the corner radius; the others are square. The rim and
// the glass follow the same shape. Main thread only.

#include <cstdint>

#include "foundation/geometry.h"
#include "model/placement/palette_material.h"
#include "platform/system/system_info.h"
#include "ui/drawing/materials.h"
#include "ui/drawing/rounded_rectangle.h"

class QPainter;
class QRectF;

namespace zelmar {

enum class TamberlinOrientation { horizontal, vertical };

// The corners of a layer, as the platform's corner mask bits name them (y up).
enum TamberlinCorner : std::uint8_t {
    minXMinYCorner = 1,
    maxXMinYCorner = 2,
    minXMaxYCorner = 4,
    maxXMaxYCorner = 8,
};

struct TamberlinBackground {
    TamberlinVersion version = TamberlinVersion::macOS26;
    TamberlinOrientation orientation = TamberlinOrientation::horizontal;
    double liquidGlassTintAmount = 0.5;
    double cornerRadius = 0;
    ui::CornerStyle cornerCurve = ui::CornerStyle::continuous;
    std::uint8_t roundedCorners = 0;

    bool operator==(const TamberlinBackground&) const = default;
};

// The look of the running system: every version from 27 on looks like 27, 26 like 26, older ones
// like 15.
TamberlinVersion currentTamberlinVersion(const platform::OSVersion& system);

// The radius of each corner (top left, top right, bottom right, bottom left on screen) for a mask.
ui::CornerRadii tamberlinCornerRadii(const TamberlinBackground& background);

class TamberlinBackgroundView {
public:
    void paint(QPainter& painter, const QRectF& rect, const TamberlinBackground& background,
               const ui::MaterialContext& context);

private:
    ui::MaterialPainter materials_;
};

} // namespace zelmar
