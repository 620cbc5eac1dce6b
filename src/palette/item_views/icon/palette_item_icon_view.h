#pragma once

// PaletteItemIconView: the icon square of one palette cell: the item's artwork from the icon cache,
// dimmed or darkened as the item's state asks, its status badge (locked, unavailable), the Handoff
// device badge, the fixed-position badge, the notification badge copied from the Dock, and the
// running-application dot beside it. A divider cell draws its divider line instead; a spacer cell
// draws nothing. The square is drawn around a centre; the caller scales it.
//
// Badges sit on the icon: the position badge at the top left (top right on a left-edge palette),
// the notification badge at the top right, the status and Handoff badges at the bottom right; the
// dot lies just outside the icon towards the palette's edge, where the caller's geometry puts it.
//
// IconArtwork keeps each icon image as the view toolkit draws it: premultiplied, darkened once for
// pressed cells, and in the pixel sizes it is drawn from, so that no frame scales a large image.
// The icon's own bitmaps are drawn over the image's pixels, never copied: only the sizes made here
// and the darkened ones have pixels of their own.
//
// - An icon's base sizes are every bitmap the icon cache prepared for it (the sizes its icon file
//   has and the one asked for), halvings of the largest down to 16 pixels, and one of exactly the
//   current unmagnified icon's pixels when given (the size most icons are drawn at). What is drawn
//   depends on the image and that size alone, never on sizes drawn before.
// - `bitmap` answers the bitmap to draw for a square `devicePixels` across: a base size within
//   half a pixel (drawn one to one), else the smallest base size at least as large, or the largest.
//   Magnified icons lie between the unmagnified size and the preparation size the cache drew for,
//   so their source is at most twice as large as the square. Each comes with its visible bounds,
//   found once, so that a filtered draw skips the icon's transparent margins.
// - `retainOnly` forgets every icon not drawn since its last call.
// - What IconArtwork makes of an image at one unmagnified size (an IconRenderings::Rendering) is
//   made once for every palette that draws it, from the IconRenderings they share: palettes that
//   show the same applications draw the same images from the icon cache. A rendering no palette
//   holds any more goes.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include "foundation/image/image.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "platform/qt/qt_text_measurement.h"
#include "ui/environment/environment.h"
#include "ui/symbols/symbol_catalog.h"

class QPainter;

namespace zelmar {

// A bitmap to draw and the bounds of its pixels that are not fully transparent.
struct IconBitmap {
    const QImage* image = nullptr;
    QRect visible;
};

// The base sizes of icon images, shared by the palettes that draw them.
class IconRenderings {
public:
    // What is drawn of `image` with a base size of exactly `exactPixels` (0: none).
    struct Rendering {
        Image image;
        int exactPixels = 0;
        // The image's own sizes, with the unmagnified size; darkened, made when first drawn.
        std::vector<QImage> plain;
        std::vector<QImage> darkened;
        // The visible bounds and the pixels across of each of `plain`, which darkening keeps (apart
        // from the images: a frame chooses among dozens of icons' sizes).
        std::vector<QRect> visible;
        std::vector<int> widths;
    };

    // The rendering of `image` at `exactPixels`: the one a palette holds, or a new one.
    std::shared_ptr<Rendering> rendering(const Image& image, int exactPixels);
    // How many renderings palettes hold.
    std::size_t count() const;

private:
    struct Key {
        const void* image = nullptr;
        int exactPixels = 0;

        auto operator<=>(const Key&) const = default;
    };

    std::map<Key, std::weak_ptr<Rendering>> renderings_;
    // The count at which the renderings no palette holds are swept out next: twice what stayed at
    // the last sweep, so that a thousand icons made one after another are not each a walk of all.
    std::size_t sweepAt_ = kFirstSweep;
    static constexpr std::size_t kFirstSweep = 64;
};

class IconArtwork {
public:
    // `shared`: where renderings are shared with other palettes; none: this artwork's own.
    explicit IconArtwork(std::shared_ptr<IconRenderings> shared = nullptr)
        : shared_(shared ? std::move(shared) : std::make_shared<IconRenderings>()) {}

    // The bitmap to draw `image` from in a square `devicePixels` across, darkened to 0.6 when
    // asked; `iconPixels`: the unmagnified icon's pixels. No image when there is nothing to draw.
    IconBitmap bitmap(const Image& image, bool darkened, std::optional<int> iconPixels, double devicePixels);
    // The base sizes of `image` (darkened when asked), with one of exactly `pixels` when given.
    const std::vector<QImage>& representations(const Image& image, bool darkened, std::optional<int> pixels = {});
    // Forgets every image not drawn since the last call.
    void retainOnly();
    // Forgets every image but `images` (by identity) and those `side` points across, if given; true
    // when it kept one only for being that size.
    bool keepOnly(const std::unordered_set<const void*>& images, std::optional<double> side);
    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::shared_ptr<IconRenderings::Rendering> rendering;
        bool used = true;
    };

    IconRenderings::Rendering& entry(const Image& image, std::optional<int> pixels);
    static const std::vector<QImage>& baseSizes(IconRenderings::Rendering& rendering, bool darkened);

    std::shared_ptr<IconRenderings> shared_;
    std::unordered_map<const void*, Entry> entries_;
};

struct PaletteItemIconView {
    // Borrowed: the cell outlives the view.
    const PalettePresentationItem* item = nullptr;
    // The side of the icon square, in points.
    double size = 0;
    double renderingSize = 0;
    double preparationSize = 0;
    double dividerLineLength = 0;
    bool isDarkened = false;
    bool usesFastIconRendering = false;
    bool showsRunningApplicationIndicator = false;
    PaletteEdge paletteEdge = PaletteEdge::bottom;
    std::optional<std::int64_t> applicationPositionBadge;
    std::optional<RunningApplicationIndicatorGeometry> runningApplicationIndicatorGeometryOverride;
    std::optional<std::string> notificationBadgeLabel;

    // The dot's diameter and offset from the icon's centre (y down).
    RunningApplicationIndicatorGeometry indicatorGeometry() const;
};

struct IconPaintResources {
    IconArtwork& artwork;
    // The device pixels across an unmagnified icon.
    std::optional<int> iconPixels;
    const ui::SymbolCatalog& symbols;
    const platform::qt::QtTextMeasurement& measurement;
    ui::ColorScheme colorScheme = ui::ColorScheme::light;
};

// Whether the view draws a badge: badges stand over the square's corners and may reach beyond it.
bool drawsBadges(const PaletteItemIconView& view);
// Whether the view draws the running dot, outside its square.
bool drawsRunningIndicator(const PaletteItemIconView& view);
// Where the notification badge of the view drawn around `centre` lies, in the same coordinates
// (before the caller's scaling); none when the view shows none.
std::optional<QRectF> notificationBadgeFrame(const PaletteItemIconView& view, QPointF centre,
                                             const platform::qt::QtTextMeasurement& measurement, double displayScale);
// The artwork stack (image and badges) in `square`: what a bouncing copy shows.
void paintIconArtwork(QPainter& painter, const PaletteItemIconView& view, const Image& icon, const QRectF& square,
                      IconPaintResources& resources);
// The whole view around `centre`: the artwork unless `hidesArtwork` (its copy bounces meanwhile),
// then the running dot.
void paintItemIconView(QPainter& painter, const PaletteItemIconView& view, const Image& icon, QPointF centre,
                       bool hidesArtwork, IconPaintResources& resources);

} // namespace zelmar
