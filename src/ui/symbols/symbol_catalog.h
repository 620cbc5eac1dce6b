#pragma once

// SymbolCatalog: stand-ins for the system symbols the views name ("xmark.circle.fill", "trash",
// "chevron.right" …), drawn by us as SVG in resources/symbols/ and compiled into the library. Each
// file is a 24 × 24 drawing with a `primary` group and, for filled symbols, a `secondary` group
// (the disc or body the primary marks sit on).
//
// Rendering modes, as the platform's:
// - monochrome: everything in one colour, the primary marks knocked out of the secondary body
//   where they overlap (a white cross on a disc becomes a cross-shaped hole);
// - hierarchical: the primary in the colour, the secondary in the same colour at half opacity;
// - palette: the primary and the secondary each in its own colour.
//
// A symbol is drawn into a square of its point size (the platform sizes symbols by font size; ours
// fill the square). A point size at or below 0 gives nothing; an unknown name gives a transparent
// square of that size. The weight is accepted and not used: the drawings have one stroke weight.
// The images drawn are remembered (a few hundred, then forgotten all at once): badges are drawn on
// every frame, and each drawing reads and renders the SVG file. Main thread only (Qt's SVG
// renderer).

#include "platform/system/text_measurement.h"

#include <QColor>
#include <QImage>
#include <QRgba64>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <map>
#include <optional>
#include <tuple>

class QPainter;
class QRectF;

namespace zelmar::ui {

enum class SymbolRendering { monochrome, hierarchical, palette };

struct SymbolConfiguration {
    double pointSize = 13;
    platform::FontWeight weight = platform::FontWeight::regular;
    SymbolRendering rendering = SymbolRendering::monochrome;
    QColor primary = Qt::black;
    // The palette mode's second colour.
    QColor secondary = Qt::gray;
};

class SymbolCatalog {
public:
    bool contains(const QString& name) const;
    QStringList names() const;

    // The symbol in a square of the point size, `scale` pixels per point; a null image when the
    // point size is not positive.
    QImage image(const QString& name, const SymbolConfiguration& configuration, double scale = 1) const;
    // Draws the symbol filling `rect`.
    void draw(QPainter& painter, const QRectF& rect, const QString& name,
              const SymbolConfiguration& configuration) const;
    // The images remembered so far, and letting go of them: each keeps its painter's engine too.
    std::size_t rememberedImages() const { return drawn_.size(); }
    void forgetImages() const { drawn_.clear(); }

private:
    struct Drawn {
        QString name;
        int pixels = 0;
        double scale = 0;
        SymbolRendering rendering = SymbolRendering::monochrome;
        QRgba64 primary;
        QRgba64 secondary;

        // The numbers before the name: a badge looks up the same name on every frame, and telling
        // equal names apart reads them whole.
        bool operator<(const Drawn& other) const {
            return std::tie(pixels, scale, rendering, primary, secondary, name) <
                   std::tie(other.pixels, other.scale, other.rendering, other.primary, other.secondary, other.name);
        }
    };
    static constexpr std::size_t kRememberedImages = 256;

    QImage render(const QString& name, const SymbolConfiguration& configuration, int pixels, double scale) const;

    mutable std::map<Drawn, QImage> drawn_;
};

} // namespace zelmar::ui
