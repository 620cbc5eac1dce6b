#pragma once

// SimDesktopWindow: paints one display of the simulated Mac's desktop from its DesktopScene
// records: a wallpaper, the menu bar strip and the system Dock with its tiles. It computes no
// geometry of its own; it only maps AppKit rectangles into the window, which covers the display.
// Part of the stand-in for the Mac, shown only in visible runs without a real desktop.

#include "platform/sim/desktop_scene.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace zelmar::platform::qt {

// The simulated desktop's wallpaper over `area`, in the dark or the light appearance's colours;
// also what palettes see behind them.
void paintSimWallpaper(QPainter& painter, const QRectF& area, bool dark);

class SimDesktopWindow final : public QWidget {
public:
    explicit SimDesktopWindow(QWidget* parent = nullptr);

    // The scene and which of its displays this window shows.
    void show(const sim::DesktopScene& scene, DisplayID display);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF local(const Rect& rect) const;
    void paintWallpaper(QPainter& painter) const;
    void paintMenuBar(QPainter& painter, const sim::DesktopDisplay& display);
    void paintDock(QPainter& painter, const sim::DesktopDock& dock);
    void paintTile(QPainter& painter, const sim::DesktopTile& tile, const sim::DesktopDock& dock);
    const QImage& icon(const std::filesystem::path& path);

    sim::DesktopScene scene_;
    std::optional<sim::DesktopDisplay> display_;
    QHash<QString, QImage> icons_;
};

} // namespace zelmar::platform::qt
