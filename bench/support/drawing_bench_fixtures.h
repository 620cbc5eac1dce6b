#pragma once

// Fixtures shared by the benchmarks that draw palettes: the wallpaper they stand over, and the
// CPU time of the whole process (Qt's raster engine hands large fills to a thread pool, so the
// main thread's time alone would miss work).

#include "platform/qt/qt_image.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <ctime>

namespace zelmar::bench {

// A diagonal wash from blue to rose.
inline ImageRepresentation gradientWallpaper() {
    QImage image(256, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(0x4f, 0x8e, 0xe8));
    gradient.setColorAt(1, QColor(0xe8, 0x8c, 0xb4));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return platform::qt::imageFromQImage(image)->representations().front();
}

// CPU time of every thread of the process.
inline double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace zelmar::bench
