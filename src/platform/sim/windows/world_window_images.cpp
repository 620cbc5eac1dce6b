/*
 * Paints a simulated window into an RGBA bitmap and keeps the latest result for each window. image
 * looks the window up, builds a text key from what shows in it and draws only when that key
 * differs from the stored one; copy does the same at the scale of the window's display. draw works
 * in points with the window's top left at the origin and converts each area to pixels for Canvas,
 * which blends them in. One mutex guards the stored drawings, the replacement pictures and the
 * title drawer.
 */
#include "platform/sim/windows/world_window_images.h"

#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelmar::platform::sim {

namespace {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

constexpr Rgb rgb(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

constexpr Rgb kCloseColor = rgb(0xFF5F57);
constexpr Rgb kMinimizeColor = rgb(0xFEBC2E);
constexpr Rgb kZoomColor = rgb(0x28C840);
constexpr Rgb kDisabledButtonColor = rgb(0xCDCDCD);
constexpr Rgb kTitleBarTop = rgb(0xECECEC);
constexpr Rgb kTitleBarBottom = rgb(0xD9D9D9);
constexpr Rgb kTitleMarkColor = rgb(0x4D4D4D);
constexpr double kTitleMarkWidth = 6;

// Pixel buffer of four bytes a pixel, rows from the top down, transparent until painted. Every
// painting method leaves the pixels it touches opaque, so later layers cover or blend with earlier
// ones.
class Canvas {
public:
    Canvas(int wide, int high) : wide_(wide), high_(high), pixels_(static_cast<std::size_t>(wide) * high * 4, 0) {}

    void fill(const Rect& area, Rgb color) {
        forEach(area, [&](int x, int y) { set(x, y, color, 1); });
    }
    void fillVertical(const Rect& area, Rgb top, Rgb bottom) {
        const double height = std::max(area.height(), 1.0);
        forEach(area, [&](int x, int y) {
            // Sampled at the pixel's middle: row 9 of a 20-row bar gives 9.5 / 20 = 0.475, which
            // takes red from 236 towards 217 to 227.
            const double t = std::clamp((y + 0.5 - area.minY()) / height, 0.0, 1.0);
            set(x, y, Rgb{mix(top.red, bottom.red, t), mix(top.green, bottom.green, t), mix(top.blue, bottom.blue, t)},
                1);
        });
    }
    void fillCircle(const Rect& area, Rgb color) {
        const double radius = area.width() / 2;
        const Point centre(area.midX(), area.midY());
        // Grown by a pixel because the soft edge reaches past the circle. With radius 6, coverage
        // is 1 at distance 5.5, one half at 6 and 0 from 6.5 on.
        forEach(area.insetBy(-1, -1), [&](int x, int y) {
            const double distance = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
            const double coverage = std::clamp(radius + 0.5 - distance, 0.0, 1.0);
            if (coverage > 0) {
                set(x, y, color, coverage);
            }
        });
    }
    void draw(const ImageRepresentation& picture, const Rect& area) {
        const std::optional<ImageRepresentation> scaled =
            resampled(picture, std::max(1, static_cast<int>(std::lround(area.width()))),
                      std::max(1, static_cast<int>(std::lround(area.height()))));
        if (!scaled) {
            return;
        }
        const int left = static_cast<int>(std::lround(area.minX()));
        const int top = static_cast<int>(std::lround(area.minY()));
        for (int y = 0; y < scaled->pixelsHigh() && top + y < high_; ++y) {
            for (int x = 0; x < scaled->pixelsWide() && left + x < wide_; ++x) {
                const PremultipliedPixel pixel = scaled->pixel(x, y);
                const std::size_t at = index(left + x, top + y);
                // Source-over for premultiplied colour: the picture's red already includes its
                // alpha, so only what lies below is weakened. Alpha 128 keeps about 0.498 of that,
                // so red 100 over 200 gives 199.
                const double keep = 1 - pixel.alpha / 255.0;
                pixels_[at] = static_cast<std::uint8_t>(pixel.red + pixels_[at] * keep);
                pixels_[at + 1] = static_cast<std::uint8_t>(pixel.green + pixels_[at + 1] * keep);
                pixels_[at + 2] = static_cast<std::uint8_t>(pixel.blue + pixels_[at + 2] * keep);
                pixels_[at + 3] = 255;
            }
        }
    }
    Bytes& pixels() { return pixels_; }

private:
    static std::uint8_t mix(std::uint8_t from, std::uint8_t to, double t) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
    }
    std::size_t index(int x, int y) const { return (static_cast<std::size_t>(y) * wide_ + x) * 4; }
    // Visits each pixel the area touches, even in part, and clips to the canvas, which set relies
    // on for its index. An area from 1.2 to 3.5 covers columns 1, 2 and 3.
    template <typename Each> void forEach(const Rect& area, Each each) {
        const int left = std::max(0, static_cast<int>(std::floor(area.minX())));
        const int top = std::max(0, static_cast<int>(std::floor(area.minY())));
        const int right = std::min(wide_, static_cast<int>(std::ceil(area.maxX())));
        const int bottom = std::min(high_, static_cast<int>(std::ceil(area.maxY())));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                each(x, y);
            }
        }
    }
    void set(int x, int y, Rgb color, double coverage) {
        const std::size_t at = index(x, y);
        pixels_[at] = mix(pixels_[at], color.red, coverage);
        pixels_[at + 1] = mix(pixels_[at + 1], color.green, coverage);
        pixels_[at + 2] = mix(pixels_[at + 2], color.blue, coverage);
        pixels_[at + 3] = 255;
    }

    int wide_;
    int high_;
    Bytes pixels_;
};

Rect scaled(const Rect& rect, double scale) {
    return Rect(rect.minX() * scale, rect.minY() * scale, rect.width() * scale, rect.height() * scale);
}

int pixelsFor(double points, double scale) {
    return std::clamp(static_cast<int>(std::lround(points * scale)), 1, kMaxImagePixels);
}

// What decides a window's pixels; a drawing is kept while it stays the same.
std::string keyOf(const SimWindow& window, double scale, const Image* picture) {
    // The window's position is left out, so moving it costs no new drawing. The replacement
    // picture counts by identity, not by content. The title comes last, being free text that may
    // itself contain the separator.
    std::string key = std::to_string(window.frame.width()) + "x" + std::to_string(window.frame.height()) + "@" +
                      std::to_string(scale) + "|" + std::to_string(window.content.color) + "|" +
                      (window.content.picture ? window.content.picture->string() : std::string()) + "|" +
                      std::to_string(window.style.titled) + std::to_string(window.style.closable) +
                      std::to_string(window.style.minimizable) + std::to_string(window.style.zoomable) + "|" +
                      std::to_string(reinterpret_cast<std::uintptr_t>(picture ? picture->identity() : nullptr)) + "|";
    key += window.title;
    return key;
}

} // namespace

std::optional<Image> WorldWindowImages::image(WindowNumber number, double scale) {
    const std::optional<SimWindow> window = world_.windows().window(number);
    // Written as !(scale > 0) so that a NaN scale is refused along with zero and negative ones.
    if (!window || window->owner == world_.windows().ownPid() || !(scale > 0)) {
        return std::nullopt;
    }
    // Held through draw, and so through the title drawer: a drawer that called image, setPicture
    // or setTitleDrawer would lock the same mutex twice.
    const std::lock_guard lock(mutex_);
    const auto picture = pictures_.find(number);
    const std::string key = keyOf(*window, scale, picture == pictures_.end() ? nullptr : &picture->second);
    const auto found = drawn_.find(number);
    if (found != drawn_.end() && found->second.key == key) {
        return found->second.image;
    }
    Image drawn = draw(*window, window->style.minimizable, scale);
    // One drawing is kept per window, so asking by turns for two scales draws anew each time.
    drawn_.insert_or_assign(number, Drawn{key, drawn});
    return drawn;
}

std::optional<Image> WorldWindowImages::copy(WindowNumber number) {
    return image(number, displayScale(number));
}

double WorldWindowImages::displayScale(WindowNumber number) const {
    const std::vector<SimDisplay>& displays = world_.displays().list();
    if (displays.empty()) {
        return 1;
    }
    const std::optional<SimWindow> window = world_.windows().window(number);
    if (window) {
        const double height = world_.windows().primaryHeight();
        const Point middle(window->frame.midX(), window->frame.midY());
        for (const SimDisplay& display : displays) {
            if (windowServerRectFromAppKit(display.frame, height).contains(middle)) {
                return display.scale;
            }
        }
    }
    return displays.front().scale;
}

void WorldWindowImages::setTitleDrawer(TitleDrawer drawer) {
    const std::lock_guard lock(mutex_);
    titleDrawer_ = std::move(drawer);
    // The key does not cover the drawer, so drawings made with the old one have to go.
    drawn_.clear();
}

// Leaves drawn_ alone: the picture's identity is part of the key, so the next image call finds a
// mismatch and draws again.
void WorldWindowImages::setPicture(WindowNumber number, std::optional<Image> picture) {
    const std::lock_guard lock(mutex_);
    if (picture) {
        pictures_.insert_or_assign(number, std::move(*picture));
    } else {
        pictures_.erase(number);
    }
}

// Expects the caller to hold mutex_, as it reads pictures_ and titleDrawer_.
Image WorldWindowImages::draw(const SimWindow& window, bool minimizeEnabled, double scale) const {
    const int wide = pixelsFor(window.frame.width(), scale);
    const int high = pixelsFor(window.frame.height(), scale);
    // Worked back from the rounded and clamped width, so that areas span the bitmap: 100.3 points
    // at scale 2 become 201 pixels, which is about 2.004 pixels a point.
    const double pointScale = wide / std::max(window.frame.width(), 1.0);
    Canvas canvas(wide, high);
    // The window's own space: its top left at the origin.
    const Rect bounds(0, 0, window.frame.width(), window.frame.height());
    const double barHeight = window.style.titled ? titleBarFrame(bounds).height() : 0;
    const Rect body(0, barHeight, bounds.width(), std::max(0.0, bounds.height() - barHeight));
    canvas.fill(scaled(body, pointScale), rgb(window.content.color));
    const auto replaced = pictures_.find(window.number);
    // A replacement picture wins over the window's own content, but only when its first
    // representation is a bitmap; otherwise the content's picture is tried, and if that does not
    // decode the plain colour shows.
    if (replaced != pictures_.end() && replaced->second.isValid() &&
        replaced->second.representations().front().isBitmap()) {
        canvas.draw(replaced->second.representations().front(), scaled(body, pointScale));
    } else if (window.content.picture) {
        const Rect area = scaled(body, pointScale);
        if (const std::optional<ImageRepresentation> picture =
                decodedPicture(*window.content.picture, std::max(1, static_cast<int>(area.width())),
                               std::max(1, static_cast<int>(area.height())))) {
            canvas.draw(*picture, area);
        }
    }
    if (window.style.titled) {
        canvas.fillVertical(scaled(titleBarFrame(bounds), pointScale), kTitleBarTop, kTitleBarBottom);
        const std::array<std::pair<WindowButton, Rgb>, 3> buttons{{
            {WindowButton::close, window.style.closable ? kCloseColor : kDisabledButtonColor},
            {WindowButton::minimize, minimizeEnabled ? kMinimizeColor : kDisabledButtonColor},
            {WindowButton::zoom, window.style.zoomable ? kZoomColor : kDisabledButtonColor},
        }};
        for (const auto& [button, color] : buttons) {
            canvas.fillCircle(scaled(windowButtonFrame(bounds, button), pointScale), color);
        }
        // The title stands between the buttons' side and the same margin on the right.
        const double inset = windowButtonFrame(bounds, WindowButton::zoom).maxX() + 12;
        // If the zoom button ends at 60, the inset is 72 and a 400-point window leaves 256 points
        // for the title. In a narrow window the width becomes 0, and then no mark is drawn.
        const Rect titleArea(inset, 0, std::max(0.0, bounds.width() - 2 * inset), barHeight);
        if (titleDrawer_) {
            // The drawer writes straight into the canvas buffer and must keep its size, since the
            // image is made from it below.
            titleDrawer_(canvas.pixels(), wide, high, scaled(titleArea, pointScale), window.title, pointScale);
        } else {
            // 256 points hold 42 marks of 6. A title of five takes 30 points centred on 200, so it
            // starts at 185, with its first mark at 186 and 4 wide.
            const std::size_t fits = static_cast<std::size_t>(titleArea.width() / kTitleMarkWidth);
            const std::size_t marks = std::min(window.title.size(), fits);
            const double left = titleArea.midX() - marks * kTitleMarkWidth / 2;
            for (std::size_t mark = 0; mark < marks; ++mark) {
                const Rect markFrame(left + mark * kTitleMarkWidth + 1, barHeight / 2 - 3, kTitleMarkWidth - 2, 6);
                canvas.fill(scaled(markFrame, pointScale), kTitleMarkColor);
            }
        }
    }
    std::optional<ImageRepresentation> pixels = ImageRepresentation::make(
        wide, high, Size{window.frame.width(), window.frame.height()}, std::move(canvas.pixels()));
    return Image(Size{window.frame.width(), window.frame.height()}, {std::move(*pixels)});
}

} // namespace zelmar::platform::sim
