#pragma once

// SimDesktopWindow: paints one display of the simulated Mac's desktop from its DesktopScene
// records: the display's desktop picture, the other applications' windows on it, the menu bar strip
// with its menus, status items and clock, the system Dock with its tiles, and the windows flying
// into the Dock or out of it. It computes no geometry of its own; it only maps AppKit rectangles
// into the window, which covers the display. Clicks and keys on the windows reach the simulated
// applications through the input bridge, as all real input does. A mouse-down on a status item is handed to the click
// handler with the item's index, the mouse button and the modifier keys. Part of the stand-in for the Mac, shown only
// in visible runs without a real desktop. On X the picture lives in the server as the window's background (the desktop
// changes rarely and covers the display), so the process keeps no full-display buffer; elsewhere Qt paints it as any
// widget.

#include "platform/qt/desktop/sim_desktop_x11_background.h"
#include "platform/qt/x11_stack_bottom.h"
#include "platform/sim/desktop_scene.h"
#include "platform/ui/status_item.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace zelmar::platform::qt {

class SimDesktopWindow final : public QWidget {
public:
    explicit SimDesktopWindow(QWidget* parent = nullptr);

    using StatusItemClickHandler = std::function<void(std::size_t index, const StatusItemClick& click)>;

    // The scene and which of its displays this window shows.
    void show(const sim::DesktopScene& scene, DisplayID display);
    void setStatusItemClickHandler(StatusItemClickHandler handler) { onStatusItemClick_ = std::move(handler); }
    // A left-button press on the Dock, at an AppKit point.
    void setDockClickHandler(std::function<void(Point)> handler) { onDockClick_ = std::move(handler); }
    // Whether the X server keeps the picture (then Qt neither paints the window nor holds a buffer
    // for it).
    bool isShownByServer() const { return background_ != nullptr; }
    // How many times the window was put back beneath windows shown over it (on X without a window
    // manager), and how many of the X server's notices of the windows' stacking it read meanwhile.
    std::uint64_t stackLowerings() const { return stackBottom_ ? stackBottom_->lowerings() : 0; }
    std::uint64_t stackNoticesRead() const { return stackBottom_ ? stackBottom_->noticesRead() : 0; }
    // How many times the window has drawn a changed scene.
    std::uint64_t changesShown() const { return changesShown_; }
    // Device pixel rows the server's picture has been drawn with (0 when Qt paints the window).
    std::uint64_t rowsDrawn() const { return background_ ? background_->rowsDrawn() : 0; }
    // Device pixels the server's picture has been drawn with, in those rows.
    std::uint64_t pixelsDrawn() const { return background_ ? background_->pixelsDrawn() : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A desktop-type window, kept below: under a window manager, and without one, it stays beneath
    // every window, the program's palettes, editor and minimized windows and other programs' alike.
    void keepBelowEveryWindow();
    void reserveMenuBar();
    QRectF local(const Rect& rect) const;
    // Paints what of the scene reaches `area`.
    void paintScene(QPainter& painter, const QRectF& area);
    void showChange();
    // Where the picture of the scene `next` differs from the one shown, when only the clock, the
    // menus, the windows, the flights or this display's Dock changed; none when anything else did.
    std::optional<QRectF> changedArea(const sim::DesktopScene& next, DisplayID display) const;
    void showPartChange(const QRectF& changed);
    void paintWallpaper(QPainter& painter) const;
    void paintMenuBar(QPainter& painter, const sim::DesktopDisplay& display);
    void paintStatusItem(QPainter& painter, const sim::DesktopStatusItem& item, const QColor& color);
    void paintDock(QPainter& painter, const sim::DesktopDock& dock);
    void paintTile(QPainter& painter, const sim::DesktopTile& tile, const sim::DesktopDock& dock);
    // The window's area less where the Dock is concealed.
    QPainterPath visibleDockArea(const sim::DesktopDock& dock) const;
    void paintWindows(QPainter& painter, const std::vector<sim::DesktopWindowPicture>& windows, const QRectF& area);
    // Where the menu bar and its status items paint, where the Dock and its tiles do, and a window.
    QRectF menuBarBounds(const sim::DesktopDisplay& display) const;
    QRectF dockBounds(const sim::DesktopDock& dock) const;
    QRectF windowBounds(const sim::DesktopWindowPicture& window) const;
    // The picture as a QImage, converted once while it stays the very same image.
    const QImage& picture(const Image& image);
    void forgetPicturesNotIn(const sim::DesktopScene& scene);
    // The icon file's picture at no more than `pixels`.
    const QImage& icon(const std::filesystem::path& path, QSize pixels);

    sim::DesktopScene scene_;
    std::uint64_t changesShown_ = 0;
    std::optional<sim::DesktopDisplay> display_;
    std::array<std::uint32_t, 12> reservedStrut_{};
    struct TileIcon {
        QSize pixels;
        QImage image;
    };
    QHash<QString, TileIcon> icons_;
    // Pictures of the scene's windows and minimized windows' tiles, by the image they were made of
    // (held, so that no other image takes its identity while it is here).
    std::unordered_map<const void*, std::pair<Image, QImage>> pictures_;
    sim::DesktopPicture shownPicture_;
    QImage picture_;
    StatusItemClickHandler onStatusItemClick_;
    std::function<void(Point)> onDockClick_;
    std::unique_ptr<X11WindowBackground> background_;
    std::unique_ptr<X11StackBottom> stackBottom_;
    QSize backgroundPixels_;
};

} // namespace zelmar::platform::qt
