#pragma once

// How many pixels of an image a drawing covered (any alpha).

#include <QImage>

namespace zelmar::test_support {

inline int paintedPixels(const QImage& image) {
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return painted;
}

} // namespace zelmar::test_support
