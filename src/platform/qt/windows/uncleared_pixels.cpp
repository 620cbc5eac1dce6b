/*
 * Makes one open rectangle of an image reachable through a file-wide pointer, so drawing code can
 * find it from the image alone. Its pixels are zeroed at most once, whole by `clear` or around the
 * written rectangles by `settle`. Settling also ends the lookup, so later drawings of the frame no
 * longer find it.
 */
#include "platform/qt/windows/uncleared_pixels.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zelmar::platform::qt {
namespace {

UnclearedPixels* current = nullptr;

} // namespace

UnclearedPixels::UnclearedPixels(QImage& image, const QRect& pixels) : image_(image), pixels_(pixels & image.rect()) {
    Q_ASSERT(current == nullptr);
    Q_ASSERT(image.depth() == 32);
    current = this;
}

UnclearedPixels::~UnclearedPixels() {
    if (current == this) {
        current = nullptr;
    }
}

UnclearedPixels* UnclearedPixels::in(const QImage& image) {
    // Matched by the image's address: a copy sharing the same pixels is not found.
    return current && &current->image_ == &image && !current->settled_ ? current : nullptr;
}

void UnclearedPixels::clear() {
    if (!clear_) {
        clearAllBut({});
        clear_ = true;
    }
}

void UnclearedPixels::settle(std::span<const QRect> written) {
    if (!clear_) {
        clearAllBut(written);
        clear_ = true;
    }
    // Set even when nothing needed clearing: `drawFrame` reads it to tell whether the next frame
    // may skip its clear.
    settled_ = true;
}

void UnclearedPixels::clearAllBut(std::span<const QRect> written) {
    if (pixels_.isEmpty()) {
        return;
    }
    // Bits of an image nothing shares: the frame's painter writes into the same.
    uchar* bits = image_.bits();
    const qsizetype rowBytes = image_.bytesPerLine();
    const auto clearSpan = [&](int y, int from, int to) {
        if (from < to) {
            std::memset(bits + y * rowBytes + static_cast<qsizetype>(from) * 4, 0,
                        static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
        }
    };
    QVarLengthArray<std::pair<int, int>, 4> spans;
    for (int y = pixels_.top(); y <= pixels_.bottom(); ++y) {
        spans.clear();
        for (const QRect& rect : written) {
            if (y >= rect.top() && y <= rect.bottom()) {
                // `right()` is inclusive, the span's end is not: for pixels 10 to 19 and a
                // rectangle 12 to 15 it is {12, 16}, so 10 to 11 and 16 to 19 are zeroed.
                spans.append({std::max(rect.left(), pixels_.left()), std::min(rect.right(), pixels_.right()) + 1});
            }
        }
        std::sort(spans.begin(), spans.end());
        int from = pixels_.left();
        for (const auto& [left, beyond] : spans) {
            clearSpan(y, from, left);
            from = std::max(from, beyond);
        }
        clearSpan(y, from, pixels_.right() + 1);
    }
}

} // namespace zelmar::platform::qt
