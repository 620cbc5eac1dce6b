#pragma once

// PalettePresentationItemNameView: an item's name label. The title is the item's display title;
// it takes `PaletteMetrics::lineCountForName` lines in a frame as wide as the name label and as
// tall as those lines, centred when the name has one line and from the top when it has more.
// With automatic contrast (and something behind the palette to measure) the glyphs are filled black
// or white by what lies directly behind the label; otherwise the name is drawn as plain or
// stencilled text in its resolved colour.
//
// Labels are drawn once and copied on every frame:
// - NameLabelLook: everything a label's pixels depend on besides where it lies: its text and line
//   count, the font (size, weight and the measurement's family), the look (mode and colour, after
//   automatic contrast) and the stencil's pixel length. `paintNameLabel` draws it in a frame as
//   wide as the name label and as tall as its lines: centred when it has one line, from the top
//   when it has more.
// - NameLabelImages keeps one image per label look, frame size and device scale. A label whose look,
//   size or scale changes is another key and is drawn afresh; `retainOnly` drops every image not
//   drawn since its last call. An image is copied onto whole device pixels (at most half a pixel
//   from where the frame lies, as a layer of its own would be), one to one, so a copy costs a blend
//   of its pixels and no text layout; only the image's inked pixels are kept and copied (a clear
//   pixel laid over another leaves it as it was). Under a painter that rotates or shears, labels
//   are drawn directly.
// Main thread only (text measurement).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include "foundation/color/color.h"
#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/palette_appearance.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "platform/qt/qt_text_measurement.h"

class QPainter;

namespace zelmar {

struct NameLabelLook {
    std::string title;
    int lineCount = 1;
    double size = 12;
    NameTextWeight weight = NameTextWeight::regular;
    NameTextColorMode colorMode = NameTextColorMode::automatic;
    QColor color;
    double pixelLength = 1;

    bool operator==(const NameLabelLook&) const = default;
};

void paintNameLabel(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const NameLabelLook& look,
                    const QRectF& frame);

class NameLabelImages {
public:
    void draw(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const NameLabelLook& look,
              const QRectF& frame);
    // Forgets every image not drawn since the last call.
    void retainOnly();
    std::size_t count() const { return entries_.size(); }
    // Labels drawn into an image since this cache was made (a copy of a kept image is not one).
    std::size_t renderCount() const { return renders_; }

private:
    struct Entry {
        NameLabelLook look;
        const platform::qt::QtTextMeasurement* measurement = nullptr;
        double width = 0;
        double height = 0;
        double deviceScale = 1;
        // Only the label's inked pixels (none for a label without any), and where they lie in
        // the label's image, in pixels.
        QImage image;
        QPoint inked;
        bool used = true;

        bool matches(const NameLabelLook& other, const platform::qt::QtTextMeasurement* otherMeasurement,
                     const QSizeF& size, double scale) const {
            return measurement == otherMeasurement && width == size.width() && height == size.height() &&
                   deviceScale == scale && look == other;
        }
    };

    Entry& entry(const platform::qt::QtTextMeasurement& measurement, const NameLabelLook& look, const QSizeF& size,
                 double deviceScale);

    std::vector<Entry> entries_;
    std::size_t renders_ = 0;
};

struct PalettePresentationItemNameView {
    std::string title;
    double size = 12;
    NameTextWeight weight = NameTextWeight::regular;
    NameTextColorMode colorMode = NameTextColorMode::automatic;
    QColor color;
    bool usesAutomaticContrast = false;
    double pixelLength = 1;

    // The label's frame around `centre`, in the painter's coordinates.
    QRectF frame(const PaletteMetrics& metrics, QPointF centre) const;
    // What the label looks like; `screenFrame`: where it lies on screen, when known (for the
    // contrast fill).
    NameLabelLook look(const PaletteMetrics& metrics, const std::optional<Rect>& screenFrame,
                       WallpaperSampler* wallpaper) const;
    // The same for a label over `behind`, a sample the sampler gave for its display, where it covers
    // the pixels `area` (`backdropPixelArea`).
    NameLabelLook lookOver(const PaletteMetrics& metrics, const WallpaperSample& behind,
                           const std::optional<WallpaperLuminanceMemo::PixelRect>& area) const;
    // The colour a label with a contrast fill takes over `area` of `behind`: all `lookOver` changes
    // of such a label's look when only the pixels behind it change.
    QColor contrastFillOver(const WallpaperSample& behind,
                            const std::optional<WallpaperLuminanceMemo::PixelRect>& area) const;
    // Copied from `images` when given, else drawn directly.
    void paint(QPainter& painter, const PaletteMetrics& metrics, const platform::qt::QtTextMeasurement& measurement,
               QPointF centre, const std::optional<Rect>& screenFrame, WallpaperSampler* wallpaper,
               NameLabelImages* images = nullptr) const;

    bool operator==(const PalettePresentationItemNameView&) const = default;

private:
    NameLabelLook plainLook(const PaletteMetrics& metrics) const;
    NameLabelLook filledLook(const PaletteMetrics& metrics, const QColor& fill) const;
};

} // namespace zelmar
