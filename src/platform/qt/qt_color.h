#pragma once

// Colours and Qt: our Color (sRGB components and opacity, 0 … 1) as a QColor for painting, and
// back.

#include "foundation/color/color.h"

#include <QColor>

namespace zelmar::platform::qt {

inline QColor toQColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

inline Color colorFromQColor(const QColor& color) {
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

} // namespace zelmar::platform::qt
