/*
 * Prepares icon images as bitmaps of several sizes and paints a cell's icon, badges and running
 * dot from them. Each `IconArtwork` holds strong references to the renderings it uses, while the
 * shared `IconRenderings` holds weak ones, so a rendering lives as long as some palette keeps it.
 * Painting starts in `paintItemIconView`, which lays out the square. `paintIconArtwork` then asks
 * the artwork for a bitmap by device pixels and puts the badges over it, and the dot comes last.
 * Lookups through `entry` mark an image as used, and `retainOnly` reads and clears those marks.
 */
#include "palette/item_views/icon/palette_item_icon_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "foundation/text/utf.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette/item_views/badges/dock_badge_view.h"
#include "palette/item_views/cells/palette_cell_decoration_view.h"
#include "palette/item_views/icon/item_icon_states.h"
#include "platform/qt/qt_image.h"
#include "ui/drawing/image_drawing.h"
#include "ui/text/text_layout.h"

namespace zelmar {
namespace {

// Also the floor for the exact unmagnified size: an icon 12 pixels across gets no bitmap of its
// own and is drawn from one of the other sizes.
constexpr int kSmallestRepresentation = 16;

// With a ratio of 1, one image pixel is one unit, so the sizes here can be reckoned in pixels
// whatever ratio the source carried.
QImage drawable(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
}

// Every bitmap the image has, and halvings of the largest down to the smallest size drawn. The
// image's own bitmaps are drawn over their pixels, which the icon cache keeps anyway; only what is
// made here has pixels of its own, in the device's order.
std::vector<QImage> baseSizesOf(const Image& image) {
    std::vector<QImage> sizes;
    QImage largest = platform::qt::toQImage(image);
    // An empty icon (one still loading) has nothing to draw at any size.
    if (largest.isNull()) {
        return sizes;
    }
    // Not a copy: the image was made here and is shared with nothing yet.
    largest.setDevicePixelRatio(1);
    // The strict comparison leaves out bitmaps as wide as the largest, which is added once after
    // the loop.
    for (const ImageRepresentation& representation : image.representations()) {
        if (representation.isBitmap() && representation.pixelsWide() < largest.width()) {
            sizes.push_back(platform::qt::toQImage(representation));
        }
    }
    sizes.push_back(largest);
    // Each half is made from the one before. A 128 pixel square gives 64, 32 and 16; a 100 pixel
    // one gives 50 and 25, as 12 would fall below the floor. A half may repeat a width the image
    // already has; the image's own bitmap comes earlier in the list and is found first.
    QImage half = largest;
    while (half.width() / 2 >= kSmallestRepresentation && half.height() / 2 >= kSmallestRepresentation) {
        half =
            drawable(half.scaled(half.width() / 2, half.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        sizes.push_back(half);
    }
    return sizes;
}

// Black at 0.4 drawn atop leaves 0.6 of the colour, so a channel of 200 becomes 120. Alpha stays
// as it was, which is why the visible bounds found for the plain sizes hold for the darkened ones
// too.
QImage darkenedCopy(const QImage& source) {
    QImage image = drawable(source);
    QPainter painter(&image);
    // Multiplying by white 0.6 keeps the shape and scales the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(image.rect(), QColor::fromRgbF(0, 0, 0, 0.4f));
    // Ended before the return, so that the image is not handed out with a painter still active on
    // it.
    painter.end();
    return image;
}

// `pixels` is the width; the height follows in proportion, rounded down: 512 by 300 scaled to 48
// gives 28. The two `max` calls prevent a division by zero and a height of zero for very flat
// images.
QImage scaledTo(const QImage& source, int pixels) {
    const int height = std::max(1, source.height() * pixels / std::max(1, source.width()));
    return drawable(source.scaled(pixels, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QColor primaryColor(ui::ColorScheme scheme) {
    return scheme == ui::ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
}

// When a cell is both locked and unavailable, the lock is shown.
void paintStatusBadge(QPainter& painter, const PaletteItemIconView& view, const QRectF& square,
                      const ui::SymbolCatalog& symbols) {
    const bool locked = requiresAuthorization(*view.item);
    if (!locked && !isUnavailable(*view.item)) {
        return;
    }
    // At size 48 the badge is 14.4 across; at 24 it would be 7.2 and is held at 10. On very small
    // icons this minimum makes the badge reach past the square.
    const double side = std::max(10.0, 0.3 * view.size);
    const QPointF centre = square.center() + QPointF(0.28 * view.size, 0.28 * view.size);
    ui::SymbolConfiguration configuration;
    configuration.pointSize = side;
    configuration.rendering = ui::SymbolRendering::palette;
    configuration.primary = Qt::white;
    configuration.secondary = Qt::gray;
    symbols.draw(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                 locked ? QStringLiteral("lock.circle.fill") : QStringLiteral("questionmark.circle.fill"),
                 configuration);
}

// The top right of the icon, a little inside its corner.
QPointF notificationBadgeCentre(const PaletteItemIconView& view, QPointF iconCentre) {
    // Used both for painting and for `notificationBadgeFrame`, so the two agree on the place. Y
    // grows downwards, hence the minus to go up.
    return iconCentre + QPointF(0.29 * view.size, -0.31 * view.size);
}

} // namespace

// The map does not keep the result alive: the caller must hold the pointer, or the next request
// makes the rendering anew. An expired entry under the same key is replaced at the end.
std::shared_ptr<IconRenderings::Rendering> IconRenderings::rendering(const Image& image, int exactPixels) {
    const Key key{image.identity(), exactPixels};
    if (const auto found = renderings_.find(key); found != renderings_.end()) {
        // A rendering holds its image, so no other image has its identity while it lives.
        if (std::shared_ptr<Rendering> held = found->second.lock(); held && held->image.isSameImage(image)) {
            return held;
        }
    }
    // If 40 renderings are still held after the first sweep at 64 entries, the next sweep comes at
    // 80; if 10 are, it comes at 64 again.
    if (renderings_.size() >= sweepAt_) {
        std::erase_if(renderings_, [](const auto& entry) { return entry.second.expired(); });
        sweepAt_ = std::max(kFirstSweep, 2 * renderings_.size());
    }
    // The values follow the member order of `Rendering`. The darkened list stays empty until
    // `baseSizes` is asked for it; bounds and widths are filled below.
    auto made = std::make_shared<Rendering>(Rendering{image, exactPixels, baseSizesOf(image), {}, {}, {}});
    std::vector<QImage>& plain = made->plain;
    // Only the current unmagnified size is added, so what is drawn depends on the image and that
    // size alone, never on sizes drawn before.
    if (exactPixels >= kSmallestRepresentation && !plain.empty() &&
        std::none_of(plain.begin(), plain.end(), [&](const QImage& size) { return size.width() == exactPixels; })) {
        // Searched for, as the list is not sorted by width: the image's smaller bitmaps come
        // first, then the largest, then its halves.
        const QImage& largest = *std::max_element(
            plain.begin(), plain.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
        plain.push_back(scaledTo(largest, exactPixels));
    }
    // Runs after the exact size is added, so that all three lists have the same length and order;
    // `bitmap` uses one index for all of them.
    for (const QImage& size : plain) {
        made->visible.push_back(ui::visibleBounds(size));
        made->widths.push_back(size.width());
    }
    renderings_.insert_or_assign(key, made);
    return made;
}

std::size_t IconRenderings::count() const {
    // Expired entries stay in the map until a sweep or a new rendering under their key, so the
    // map's own size would count too many.
    return static_cast<std::size_t>(std::count_if(renderings_.begin(), renderings_.end(),
                                                  [](const auto& entry) { return !entry.second.expired(); }));
}

// The reference stays good while this artwork keeps the entry. Asking for the same image at
// another exact size replaces the entry, and `retainOnly` or `keepOnly` may drop it, so don't hold
// on to the result across such calls.
IconRenderings::Rendering& IconArtwork::entry(const Image& image, std::optional<int> pixels) {
    const void* key = image.identity();
    auto found = entries_.find(key);
    const bool held = found != entries_.end() && found->second.rendering->image.isSameImage(image);
    // Without a size asked for, the one drawn at is kept.
    const int exactPixels = pixels.value_or(held ? found->second.rendering->exactPixels : 0);
    if (!held || found->second.rendering->exactPixels != exactPixels) {
        // Replacing the entry gives up this artwork's share of the former rendering, which ends
        // there unless something else holds it.
        found = entries_.insert_or_assign(key, Entry{shared_->rendering(image, exactPixels), true}).first;
    }
    found->second.used = true;
    return *found->second.rendering;
}

const std::vector<QImage>& IconArtwork::baseSizes(IconRenderings::Rendering& rendering, bool darkened) {
    if (!darkened) {
        return rendering.plain;
    }
    // Made once for every palette that holds the rendering; its plain sizes never change.
    if (rendering.darkened.size() != rendering.plain.size()) {
        // Filled in the order of the plain list, so an index into `widths` fits both. An image
        // without sizes has two empty lists and doesn't get here.
        rendering.darkened.clear();
        for (const QImage& image : rendering.plain) {
            rendering.darkened.push_back(darkenedCopy(image));
        }
    }
    return rendering.darkened;
}

const std::vector<QImage>& IconArtwork::representations(const Image& image, bool darkened, std::optional<int> pixels) {
    return baseSizes(entry(image, pixels), darkened);
}

IconBitmap IconArtwork::bitmap(const Image& image, bool darkened, std::optional<int> iconPixels, double devicePixels) {
    IconRenderings::Rendering& found = entry(image, iconPixels);
    const std::vector<QImage>& sizes = baseSizes(found, darkened);
    const std::vector<int>& widths = found.widths;
    // With a base size of 48, a square of 48.3 pixels takes it directly; one of 48.6 is too far
    // off and goes on to `bestRepresentationIndex`.
    const auto exact =
        std::find_if(widths.begin(), widths.end(), [&](int width) { return std::abs(width - devicePixels) <= 0.5; });
    const std::optional<std::size_t> chosen = exact != widths.end()
                                                  ? std::optional(static_cast<std::size_t>(exact - widths.begin()))
                                                  : ui::bestRepresentationIndex(widths, devicePixels);
    if (!chosen) {
        return {};
    }
    // The pointer leads into the rendering's own list, so draw with it before the artwork may drop
    // or replace the entry.
    return {&sizes[*chosen], found.visible[*chosen]};
}

// An image survives the first call after its last lookup, which clears its mark, and goes at the
// second. Calling this twice without lookups between therefore empties the artwork.
void IconArtwork::retainOnly() {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
    for (auto& [key, entry] : entries_) {
        entry.used = false;
    }
}

bool IconArtwork::keepOnly(const std::unordered_set<const void*>& images, std::optional<double> side) {
    bool keptForSide = false;
    std::erase_if(entries_, [&](const auto& entry) {
        if (images.contains(entry.first)) {
            return false;
        }
        // An exact comparison without tolerance: the image's width in points must equal `side`.
        // Images kept by identity have returned before this, so they don't affect the result.
        const bool ofSide = side && entry.second.rendering->image.size().width == *side;
        keptForSide = keptForSide || ofSide;
        return !ofSide;
    });
    return keptForSide;
}

RunningApplicationIndicatorGeometry PaletteItemIconView::indicatorGeometry() const {
    if (runningApplicationIndicatorGeometryOverride) {
        return *runningApplicationIndicatorGeometryOverride;
    }
    // At size 48 the dot's centre lies 28 from the icon's centre. With a diameter of 4 it covers
    // 26 to 30, leaving 2 points beside the icon's edge at 24.
    const double d = size / 2 + 4;
    switch (paletteEdge) {
    case PaletteEdge::top:
        return {4, {0, -d}};
    case PaletteEdge::bottom:
        return {4, {0, d}};
    case PaletteEdge::left:
        return {4, {-d, 0}};
    case PaletteEdge::right:
        break;
    }
    return {4, {d, 0}};
}

bool drawsBadges(const PaletteItemIconView& view) {
    // Each one that paintIconArtwork draws.
    return requiresAuthorization(*view.item) || isUnavailable(*view.item) ||
           std::holds_alternative<PalettePresentationItem::Handoff>(view.item->content.value()) ||
           view.applicationPositionBadge || view.notificationBadgeLabel;
}

// A true answer means that `runningApplication` is not null, which `paintItemIconView` relies on
// when it dereferences the result unchecked.
bool drawsRunningIndicator(const PaletteItemIconView& view) {
    // Every cell asks on every frame: the kind's text is compared only for a running application.
    return view.showsRunningApplicationIndicator && runningApplication(*view.item) && !view.item->isDivider() &&
           !isSpacerItem(*view.item);
}

void paintIconArtwork(QPainter& painter, const PaletteItemIconView& view, const Image& icon, const QRectF& square,
                      IconPaintResources& resources) {
    // Only a dimmed icon changes the painter's state: saving it for every icon of every frame costs
    // more than the rest of the icon's bookkeeping.
    const bool dimmed = isShownDimmed(*view.item);
    const double opacity = painter.opacity();
    if (dimmed) {
        // Multiplied into the caller's opacity, so a cell being faded at 0.5 draws its dimmed icon
        // at 0.2.
        painter.setOpacity(opacity * 0.4);
    }
    const QTransform toDevice = painter.deviceTransform();
    // The length of the transformed x axis, so rotation doesn't distort it. A square of 48 points
    // scaled by 1.5 on a display of ratio 2 gives 144 pixels.
    const double devicePixels = square.width() * std::hypot(toDevice.m11(), toDevice.m12());
    if (const IconBitmap bitmap = resources.artwork.bitmap(icon, view.isDarkened, resources.iconPixels, devicePixels);
        bitmap.image) {
        ui::drawImage(painter, square, *bitmap.image, bitmap.visible);
    }
    // Restored before the badges, so they are painted at the caller's opacity even over a dimmed
    // icon. They are also painted when the icon has no bitmap yet.
    if (dimmed) {
        painter.setOpacity(opacity);
    }
    paintStatusBadge(painter, view, square, resources.symbols);
    if (const auto* handoff = std::get_if<PalettePresentationItem::Handoff>(&view.item->content.value())) {
        paintHandoffDeviceBadge(painter, resources.symbols,
                                square.center() + QPointF(0.29 * view.size, 0.29 * view.size),
                                handoff->descriptor.sourceDevice, view.size);
    }
    if (view.applicationPositionBadge) {
        const double x = view.paletteEdge == PaletteEdge::left ? 0.4 * view.size : -0.4 * view.size;
        paintPositionBadge(painter, resources.measurement, square.center() + QPointF(x, -0.4 * view.size),
                           *view.applicationPositionBadge, view.size);
    }
    // Painted last, so it lies on top where it meets the position badge, which shares the top
    // right corner on a left-edge palette.
    if (view.notificationBadgeLabel) {
        paintDockBadge(painter, resources.measurement, notificationBadgeCentre(view, square.center()),
                       *view.notificationBadgeLabel, view.size, painter.device()->devicePixelRatioF());
    }
}

std::optional<QRectF> notificationBadgeFrame(const PaletteItemIconView& view, QPointF centre,
                                             const platform::qt::QtTextMeasurement& measurement, double displayScale) {
    // Dividers and spacers are ruled out as in `paintItemIconView`, which returns for them before
    // painting badges.
    if (!view.notificationBadgeLabel || view.item->isDivider() || isSpacerItem(*view.item)) {
        return std::nullopt;
    }
    return dockBadgeFrame(measurement, notificationBadgeCentre(view, centre), *view.notificationBadgeLabel, view.size,
                          displayScale);
}

void paintItemIconView(QPainter& painter, const PaletteItemIconView& view, const Image& icon, QPointF centre,
                       bool hidesArtwork, IconPaintResources& resources) {
    if (view.item->isDivider()) {
        paintDivider(painter, centre, view.dividerLineLength, view.paletteEdge, resources.colorScheme);
        return;
    }
    if (isSpacerItem(*view.item)) {
        return;
    }
    const QRectF square(centre.x() - view.size / 2, centre.y() - view.size / 2, view.size, view.size);
    // Hiding the artwork hides the badges with it, since `paintIconArtwork` draws both; the
    // running dot below is still drawn.
    if (!hidesArtwork) {
        paintIconArtwork(painter, view, icon, square, resources);
    }
    if (!drawsRunningIndicator(view)) {
        return;
    }
    const RunningApplicationDescriptor* running = runningApplication(*view.item);
    const RunningApplicationIndicatorGeometry dot = view.indicatorGeometry();
    QColor color = primaryColor(resources.colorScheme);
    color.setAlphaF(running->isRunningInBackground ? 0.25f : 0.75f);
    // Pen, brush and antialiasing are what the dot changes on the painter; all three are put back
    // afterwards so that the next cell finds them unchanged.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // `drawEllipse` takes radii here, hence the halved diameter. Without a pen, no outline widens
    // the dot.
    painter.drawEllipse(QPointF(centre.x() + dot.offset.width, centre.y() + dot.offset.height), dot.diameter / 2,
                        dot.diameter / 2);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(pen);
    painter.setBrush(brush);
}

} // namespace zelmar
