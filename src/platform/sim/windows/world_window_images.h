#pragma once

// WorldWindowImages: the pixels of other applications' windows on the simulated Mac, drawn from
// what the window server holds of them (WorldWindows): the content's colour or picture, and for a
// titled window its title bar with the close, minimize and zoom buttons (window_chrome.h; grey
// while disabled) and the title centred in it. Capture, the window server's image call and the
// simulated desktop all show these very pixels, on screen, off screen and minimized alike.
//
// - `image(number, scale)` draws at the frame's size times `scale` (at most kMaxImagePixels a side)
//   and keeps the latest drawing of each window until what it shows changes.
// - The title is drawn by the title drawer when one is set (the Qt glue sets one that draws text);
//   without it, by a row of small marks, one per character that fits, so that a test sees where the
//   title stands and a long title stays inside the bar.
// - `setPicture` replaces what a window shows by another picture until it is cleared (`partial`
//   pictures, changing thumbnails).
// - `copy` is the window at its display's pixels (the window server's image call); `displayScale`
//   is that display's scale: the one holding the window's middle, else the primary one.
// - Capture controls: `setCaptureLatency` makes screenshots answer that much later on the World's
//   clock (a fault rule that drops "ScreenCapture.captureImage" makes one never answer).
// Safe from any thread, except `displayScale` and `copy`, which read the displays (main thread, or
// while it leaves them alone).

#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/bytes.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform::sim {

class World;
struct SimWindow;

class WorldWindowImages {
public:
    // Draws `title` into premultiplied RGBA pixels, inside `area` (pixels, top left origin), at
    // `scale` pixels per point.
    using TitleDrawer = std::function<void(Bytes& pixels, int pixelsWide, int pixelsHigh, const Rect& area,
                                           std::string_view title, double scale)>;

    explicit WorldWindowImages(World& world) : world_(world) {}

    std::optional<Image> image(WindowNumber number, double scale = 1);
    std::optional<Image> copy(WindowNumber number);
    double displayScale(WindowNumber number) const;
    void setCaptureLatency(Duration latency) { captureLatency_ = latency; }
    Duration captureLatency() const { return captureLatency_; }
    void setTitleDrawer(TitleDrawer drawer);
    void setPicture(WindowNumber number, std::optional<Image> picture);

private:
    struct Drawn {
        std::string key;
        Image image;
    };
    Image draw(const SimWindow& window, bool minimizeEnabled, double scale) const;

    World& world_;
    std::mutex mutex_;
    TitleDrawer titleDrawer_;
    std::map<WindowNumber, Drawn> drawn_;
    std::map<WindowNumber, Image> pictures_;
    std::atomic<Duration> captureLatency_{Duration::zero()};
};

} // namespace zelmar::platform::sim
