#pragma once

// Golden-image checks for drawings. A drawing is compared with `<golden dir>/<name>.png` pixel by
// pixel on premultiplied ARGB: it matches when no channel of any pixel differs by more than
// `channelTolerance` and at most `outlierShare` of the pixels differ by more than 1 (anti-aliasing
// and rounding move single pixels slightly between Qt builds; a changed shape moves many).
// On a mismatch, or when the golden image is missing, the drawing is written to
// `<actual dir>/<name>.png` for inspection and the check fails; with ZELMAR_UPDATE_GOLDEN=1 in the
// environment the golden image is (re)written instead.

#include "support/test_paths.h"
#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zelmar::test_support {

struct GoldenTolerance {
    int channelTolerance = 24;
    double outlierShare = 0.01;
};

inline ::testing::AssertionResult matchesGolden(const QImage& drawn, const QString& name,
                                                GoldenTolerance tolerance = {}) {
    const QString goldenPath =
        QString::fromUtf8(zelmar::test_paths::uiGoldenDir()) + QStringLiteral("/") + name + QStringLiteral(".png");
    const QImage actual = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const char* update = std::getenv("ZELMAR_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        QDir().mkpath(QString::fromUtf8(zelmar::test_paths::uiGoldenDir()));
        if (!actual.save(goldenPath)) {
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    auto fail = [&](const std::string& why) {
        QDir().mkpath(QString::fromUtf8(zelmar::test_paths::uiActualDir()));
        const QString actualPath =
            QString::fromUtf8(zelmar::test_paths::uiActualDir()) + QStringLiteral("/") + name + QStringLiteral(".png");
        actual.save(actualPath);
        return ::testing::AssertionFailure() << why << "; the drawing is in " << actualPath.toStdString();
    };
    QImage golden(goldenPath);
    if (golden.isNull()) {
        return fail("no golden image " + goldenPath.toStdString());
    }
    golden = golden.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (golden.size() != actual.size()) {
        return fail("the size differs from the golden image's");
    }
    int worst = 0;
    long outliers = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int difference =
                std::max({std::abs(qRed(a[x]) - qRed(g[x])), std::abs(qGreen(a[x]) - qGreen(g[x])),
                          std::abs(qBlue(a[x]) - qBlue(g[x])), std::abs(qAlpha(a[x]) - qAlpha(g[x]))});
            worst = std::max(worst, difference);
            outliers += difference > 1 ? 1 : 0;
        }
    }
    const double share = static_cast<double>(outliers) / (static_cast<double>(actual.width()) * actual.height());
    if (worst > tolerance.channelTolerance || share > tolerance.outlierShare) {
        return fail("differs from the golden image by up to " + std::to_string(worst) + " in a channel, in " +
                    std::to_string(outliers) + " pixels");
    }
    return ::testing::AssertionSuccess();
}

} // namespace zelmar::test_support
