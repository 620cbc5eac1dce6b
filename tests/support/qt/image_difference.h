#pragma once

// How far two images of one size are apart: the largest difference of any channel of any pixel.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace zelmar::test_support {

inline int largestDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (left.size() != right.size()) {
        return 255;
    }
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            for (const int shift : {0, 8, 16, 24}) {
                largest = std::max(largest, std::abs(static_cast<int>((l[x] >> shift) & 0xff) -
                                                     static_cast<int>((r[x] >> shift) & 0xff)));
            }
        }
    }
    return largest;
}

} // namespace zelmar::test_support
