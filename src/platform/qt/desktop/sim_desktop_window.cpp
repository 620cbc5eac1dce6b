/*
 * Draws one display of a DesktopScene and turns presses on it back into clicks. show() compares
 * the new scene with the one kept in scene_ and then does nothing, draws the changed part or draws
 * everything. Both kinds of drawing end in paintScene(), called band by band through background_
 * where there is one and from paintEvent() otherwise. display_ is a copy of this window's entry in
 * scene_, so the two are replaced together, and local() needs it to be set. The bounds functions
 * decide which rows are drawn again and must cover whatever the matching paint functions draw.
 */
#include "platform/qt/desktop/sim_desktop_window.h"

#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/qt_image.h"
#include "platform/qt/qt_modifier_flags.h"
#include "platform/qt/windows/x11_window_pixels.h"

#include <QFont>
#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace zelmar::platform::qt {

namespace {

// What an antialiased edge or a one-point pen adds around the shape it draws.
constexpr double kEdgeSpill = 2;

// Widens the bounds before testing them: a shape ending at row 24 still counts for a band starting
// at row 25, because its soft edge may reach 26.
bool reaches(const QRectF& bounds, const QRectF& area) {
    return bounds.adjusted(-kEdgeSpill, -kEdgeSpill, kEdgeSpill, kEdgeSpill).intersects(area);
}

bool isDark(const sim::DesktopScene& scene) {
    return scene.appearance == Appearance::darkAqua;
}

QColor withAlpha(QColor color, int alpha, bool opaque) {
    color.setAlpha(opaque ? 255 : alpha);
    return color;
}

// Asks the server and waits for the answer, creating the atom if it does not exist yet. The length
// is passed along, so the name needs no terminating zero. A failed request gives XCB_ATOM_NONE.
xcb_atom_t x11Atom(xcb_connection_t& connection, std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(&connection,
                              xcb_intern_atom(&connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

void paintBadge(QPainter& painter, const sim::DesktopTile& tile, const QRectF& frame) {
    if (tile.badge.empty()) {
        return;
    }
    // A red lozenge over the tile's top right corner, as wide as its text needs.
    QFont font("DejaVu Sans");
    // For a tile 50 high the text is 13 pixels, the lozenge 19.5 high and at least as wide, so a
    // single digit sits in a circle. A quarter of its width stands out to the right and a fifth of
    // its height above; dockBounds() has to leave room for both.
    font.setPixelSize(std::max(9, static_cast<int>(std::lround(frame.height() * 0.26))));
    font.setBold(true);
    const QString text = QString::fromStdString(tile.badge);
    const double height = font.pixelSize() * 1.5;
    const double width = std::max(height, QFontMetricsF(font).horizontalAdvance(text) + height * 0.6);
    const QRectF badge(frame.right() - width * 0.75, frame.top() - height * 0.2, width, height);
    QPainterPath shape;
    shape.addRoundedRect(badge, height / 2, height / 2);
    painter.fillPath(shape, QColor(255, 59, 48));
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

SimDesktopWindow::SimDesktopWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
    setWindowTitle("ZelmarVek Simulated Desktop");
    // Its presses are those of the simulated applications whose windows it shows.
    showOtherApplicationsIn(*this);
    // Qt then leaves out clearing the window before a paint, which holds because paintWallpaper()
    // covers the whole rectangle first, in black if there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Settles how the window is drawn from here on: with a background, showChange() and
    // showPartChange() paint through it; without one they ask Qt for an ordinary paint event.
    background_ = X11WindowBackground::forWindow(*this);
    keepBelowEveryWindow();
    if (background_) {
        // With updates off Qt never sizes the window's backing store, so it allocates no buffer.
        setUpdatesEnabled(false);
    }
}

void SimDesktopWindow::keepBelowEveryWindow() {
    // A window manager stacks a desktop-type window beneath all others and never raises it, not even
    // when it is clicked. The type is set before the window is first mapped, when the manager reads it.
    xcb_connection_t* connection = qtX11Connection();
    // Without an X11 connection there is no stacking to arrange, and the window flag given to the
    // constructor is all that keeps the window low.
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t desktop = x11Atom(*connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
                        x11Atom(*connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(connection);
    // Without a window manager the server maps it above the windows shown before it and raises it
    // with any raise: it is put back beneath them whenever that happens.
    stackBottom_ = X11StackBottom::keep(static_cast<std::uint32_t>(winId()));
}

void SimDesktopWindow::reserveMenuBar() {
    // The menu bar is part of this window's picture; a window manager learns of it as a strut along
    // the screen's top edge and keeps the windows it places, such as the settings window, below it.
    xcb_connection_t* connection = qtX11Connection();
    if (connection == nullptr || !display_) {
        return;
    }
    // X11 counts in device pixels, hence the scale. A bar 1440 wide and 24 high at the screen's
    // origin gives, at scale 2, left 0, right 2879 (the last pixel, not one past it) and bottom
    // 48. Negative values are raised to 0 because the properties are unsigned.
    const double scale = devicePixelRatioF();
    const QRect window = geometry();
    const QRectF bar = local(display_->menuBar);
    const auto left = static_cast<std::uint32_t>(std::max(0.0, (window.left() + bar.left()) * scale));
    const auto right = static_cast<std::uint32_t>(std::max(0.0, (window.left() + bar.right()) * scale - 1));
    const auto bottom = static_cast<std::uint32_t>(std::max(0.0, std::ceil((window.top() + bar.bottom()) * scale)));
    // The third entry is the depth kept free from the screen's top edge, the ninth and tenth the
    // columns it spans; the zeros reserve nothing at the other edges.
    const std::array<std::uint32_t, 12> strut{0, 0, bottom, 0, 0, 0, 0, 0, left, right, 0, 0};
    if (strut == reservedStrut_) {
        return;
    }
    reservedStrut_ = strut;
    const auto id = static_cast<xcb_window_t>(winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11Atom(*connection, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(strut.size()), strut.data());
    // The older property holds only the four depths, which are the first four entries of the same
    // array, for window managers that do not read the partial one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, x11Atom(*connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut.data());
    xcb_flush(connection);
}

void SimDesktopWindow::show(const sim::DesktopScene& scene, DisplayID display) {
    // An equal scene draws nothing and leaves changesShown_ alone, so SimDesktop does not report a
    // change either.
    if (display_ && display_->id == display && scene_ == scene) {
        return;
    }
    if (display_ && display_->id == display) {
        // The clock turns every minute, a window moves or flies, the Dock gains a tile: only the rows
        // these reach are drawn again.
        if (const std::optional<QRectF> changed = changedArea(scene, display)) {
            // Replaced only after changedArea() has compared the old scene with the new one. The
            // search below cannot fail, since changedArea() gives no area when the display is
            // missing from the new scene.
            scene_ = scene;
            display_ =
                *std::find_if(scene_.displays.begin(), scene_.displays.end(),
                              [display](const sim::DesktopDisplay& candidate) { return candidate.id == display; });
            forgetPicturesNotIn(scene_);
            showPartChange(*changed);
            return;
        }
    }
    scene_ = scene;
    // If the new scene lacks the display, display_ stays empty: the window then shows black and
    // ignores presses.
    display_.reset();
    for (const sim::DesktopDisplay& candidate : scene_.displays) {
        if (candidate.id == display) {
            display_ = candidate;
        }
    }
    reserveMenuBar();
    forgetPicturesNotIn(scene_);
    const sim::DesktopPicture picture = display_ ? display_->picture : sim::DesktopPicture{};
    // Converting the wallpaper is costly, so it is done only when the picture itself differs, not
    // at every full drawing.
    if (!(picture == shownPicture_)) {
        shownPicture_ = picture;
        picture_ = picture.image ? toQImage(*picture.image) : QImage();
    }
    showChange();
}

void SimDesktopWindow::showChange() {
    ++changesShown_;
    if (!background_) {
        update();
        return;
    }
    // Remembers the size in device pixels that this drawing covers, 2880 by 1800 for a 1440 by 900
    // window at scale 2; resizeEvent() compares against it and skips a resize already drawn.
    backgroundPixels_ = (QSizeF(size()) * devicePixelRatioF()).toSize();
    background_->show([this](QPainter& painter, const QRectF& band) { paintScene(painter, band); });
}

// Gives the area to draw again, or nothing if the whole window must be drawn. It relies on the
// caller having checked that display_ is set and has this id, so that the display is found in
// scene_ too.
std::optional<QRectF> SimDesktopWindow::changedArea(const sim::DesktopScene& next, DisplayID display) const {
    const auto shown = [display](auto& scene) {
        return std::find_if(scene.displays.begin(), scene.displays.end(),
                            [display](const sim::DesktopDisplay& candidate) { return candidate.id == display; });
    };
    const auto nextDisplay = shown(next);
    if (nextDisplay == next.displays.end()) {
        return std::nullopt;
    }
    // Takes the old scene and copies into it just the parts that can be redrawn in place. If the
    // result still differs from the new scene, something else changed, such as the wallpaper, the
    // appearance or another display's Dock, and the whole window is drawn.
    sim::DesktopScene alike = scene_;
    alike.clockText = next.clockText;
    alike.windows = next.windows;
    alike.flights = next.flights;
    shown(alike)->dock = nextDisplay->dock;
    shown(alike)->menus = nextDisplay->menus;
    if (!(alike == next)) {
        return std::nullopt;
    }
    QRectF changed;
    // Another application coming to the front changes the menus, in the menu bar alone.
    if (scene_.clockText != next.clockText || display_->menus != nextDisplay->menus) {
        changed |= menuBarBounds(*display_);
    }
    if (display_->dock != nextDisplay->dock) {
        // Both the old and the new Dock count: a shrinking Dock must have the desktop drawn where
        // it used to be, and one that appears or goes away has only one of the two.
        for (const std::optional<sim::DesktopDock>& dock : {display_->dock, nextDisplay->dock}) {
            if (dock) {
                changed |= dockBounds(*dock);
            }
        }
    }
    // A window that changed, or stands elsewhere in the order, changes the picture where it was and
    // where it is: the rows drawn again show everything that reaches them.
    const auto windowsChanged = [this, &changed](const std::vector<sim::DesktopWindowPicture>& before,
                                                 const std::vector<sim::DesktopWindowPicture>& after) {
        // Compares position by position. With A, B, C before and A, C after, A is the same; B and
        // C differ at the second place and C is left over at the third, so the areas of B and C
        // are added and that of A is not.
        for (std::size_t index = 0; index < std::max(before.size(), after.size()); ++index) {
            const bool same = index < before.size() && index < after.size() && before[index] == after[index];
            for (const std::vector<sim::DesktopWindowPicture>* list : {&before, &after}) {
                if (!same && index < list->size()) {
                    changed |= windowBounds((*list)[index]);
                }
            }
        }
    };
    windowsChanged(scene_.windows, next.windows);
    windowsChanged(scene_.flights, next.flights);
    // The result is a single rectangle around all changes, widened for soft edges. A change in the
    // menu bar together with one in a Dock at the bottom therefore takes in the rows between them.
    return changed.adjusted(-kEdgeSpill, -kEdgeSpill, kEdgeSpill, kEdgeSpill);
}

void SimDesktopWindow::showPartChange(const QRectF& changed) {
    ++changesShown_;
    if (!background_) {
        // Rounded outward to whole points, so that a fractional edge is not left undrawn.
        update(changed.toAlignedRect());
        return;
    }
    background_->showPart(changed, [this](QPainter& painter, const QRectF& band) { paintScene(painter, band); });
}

void SimDesktopWindow::resizeEvent(QResizeEvent*) {
    // Only the background needs this; without one Qt sends a paint event after a resize by itself.
    if (background_ && backgroundPixels_ != (QSizeF(size()) * devicePixelRatioF()).toSize()) {
        showChange();
    }
}

// Turns the World's coordinates, whose y grows upward, into this window's, whose y grows downward
// from its top left corner. On a display with x from 1440 and y from 0 to 900, a rectangle at x
// 1500 with its upper edge at 876 lands at x 60, y 24.
QRectF SimDesktopWindow::local(const Rect& rect) const {
    const Rect& frame = display_->frame;
    return QRectF(rect.minX() - frame.minX(), frame.maxY() - rect.maxY(), rect.width(), rect.height());
}

void SimDesktopWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintScene(painter, QRectF(event->rect()));
}

void SimDesktopWindow::paintScene(QPainter& painter, const QRectF& area) {
    // The picture is painted a band of rows at a time: each band skips what cannot reach it, so the
    // menu bar's text and the Dock's tiles are laid out once, not once a band.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintWallpaper(painter);
    if (!display_) {
        return;
    }
    // The order is the stacking: windows under the menu bar and the Dock, flying windows over
    // everything, so that one on its way into the Dock is seen above it.
    paintWindows(painter, scene_.windows, area);
    if (reaches(menuBarBounds(*display_), area)) {
        paintMenuBar(painter, *display_);
    }
    if (display_->dock && reaches(dockBounds(*display_->dock), area)) {
        paintDock(painter, *display_->dock);
    }
    paintWindows(painter, scene_.flights, area);
}

QRectF SimDesktopWindow::menuBarBounds(const sim::DesktopDisplay& display) const {
    QRectF bounds = local(display.menuBar);
    for (const sim::DesktopStatusItem& item : display.statusItems) {
        if (item.image) {
            // Its image is centred on its frame at the image's own size.
            const QSizeF size(item.image->size().width, item.image->size().height);
            const QRectF frame = local(item.frame);
            bounds |= QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
        }
    }
    return bounds;
}

// Has to cover the shadow paintWindows() draws, which is 1 point wider on each side and ends 3
// points lower; with smaller margins a moved window would leave traces of its shadow behind.
QRectF SimDesktopWindow::windowBounds(const sim::DesktopWindowPicture& window) const {
    // Its shadow reaches a few points beyond its frame.
    return local(window.frame).adjusted(-1, -1, 1, 3);
}

// For a tile 50 by 50 with a badge this allows 15 points above and 30 to the right, more than
// paintBadge() uses for a short text. A change to the badge's proportions has to be matched here.
QRectF SimDesktopWindow::dockBounds(const sim::DesktopDock& dock) const {
    QRectF bounds = local(dock.frame);
    for (const sim::DesktopTile& tile : dock.tiles) {
        const QRectF frame = local(tile.frame);
        // A badge stands out over the tile's top right corner.
        bounds |= tile.badge.empty() ? frame : frame.adjusted(0, -frame.height() * 0.3, frame.width() * 0.6, 0);
    }
    return bounds;
}

void SimDesktopWindow::paintWindows(QPainter& painter, const std::vector<sim::DesktopWindowPicture>& windows,
                                    const QRectF& area) {
    const QRectF bounds = rect();
    for (const sim::DesktopWindowPicture& window : windows) {
        const QRectF frame = local(window.frame);
        // A window without a picture, off this display or out of reach of the band is passed over.
        // The others are painted in list order, so a later one covers an earlier one.
        if (!window.image || !frame.intersects(bounds) || !reaches(windowBounds(window), area)) {
            continue;
        }
        // A soft shadow under the window lifts it off the desktop.
        QPainterPath shadow;
        shadow.addRoundedRect(frame.adjusted(-1, 1, 1, 3), 8, 8);
        painter.fillPath(shadow, QColor(0, 0, 0, 50));
        QPainterPath shape;
        shape.addRoundedRect(frame, 6, 6);
        // The rounded clip holds for this window's picture alone; without the restore it would cut
        // off the shadow and picture of the next one.
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.drawImage(frame, picture(*window.image));
        painter.restore();
    }
}

// Converts an image once and finds it again by its identity at later paints. The reference points
// into the cache, so it is for use at once, before forgetPicturesNotIn() drops entries.
const QImage& SimDesktopWindow::picture(const Image& image) {
    auto found = pictures_.find(image.identity());
    if (found == pictures_.end()) {
        found = pictures_.emplace(image.identity(), std::pair{image, toQImage(image)}).first;
    }
    return found->second.second;
}

// Keeps the cache to what the scene still shows: window pictures, flights and the thumbnails in
// every display's Dock. Any other kind of picture passed through picture() would have to be noted
// here too, or it would be dropped and converted again at each change.
void SimDesktopWindow::forgetPicturesNotIn(const sim::DesktopScene& scene) {
    std::vector<const void*> shown;
    const auto note = [&shown](const std::optional<Image>& image) {
        if (image) {
            shown.push_back(image->identity());
        }
    };
    for (const auto* list : {&scene.windows, &scene.flights}) {
        for (const sim::DesktopWindowPicture& window : *list) {
            note(window.image);
        }
    }
    for (const sim::DesktopDisplay& display : scene.displays) {
        if (display.dock) {
            for (const sim::DesktopTile& tile : display.dock->tiles) {
                note(tile.thumbnail);
            }
        }
    }
    std::erase_if(pictures_, [&shown](const auto& entry) {
        return std::find(shown.begin(), shown.end(), entry.first) == shown.end();
    });
}

void SimDesktopWindow::paintWallpaper(QPainter& painter) const {
    if (picture_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(QRectF(rect()), picture_);
}

void SimDesktopWindow::paintMenuBar(QPainter& painter, const sim::DesktopDisplay& display) {
    const bool dark = isDark(scene_);
    const QRectF bar = local(display.menuBar);
    painter.fillRect(
        bar, withAlpha(dark ? QColor(30, 30, 34) : QColor(246, 246, 248), dark ? 150 : 165, scene_.reduceTransparency));
    const QColor text = dark ? QColor(240, 240, 240) : QColor(20, 20, 20);
    painter.setPen(text);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    double x = bar.left() + 16;
    for (std::size_t index = 0; index < display.menus.size(); ++index) {
        // The first title is bold, and the font is set before measuring because bold text is
        // wider. A first title 60 points wide starts at 16 and puts the second at 96.
        font.setBold(index == 0);
        painter.setFont(font);
        const QString title = QString::fromStdString(display.menus[index]);
        const double width = QFontMetricsF(font).horizontalAdvance(title);
        painter.drawText(QRectF(x, bar.top(), width + 1, bar.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += width + 20;
    }
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(local(display.clock), Qt::AlignVCenter | Qt::AlignRight, QString::fromStdString(scene_.clockText));
    for (const sim::DesktopStatusItem& item : display.statusItems) {
        paintStatusItem(painter, item, text);
    }
}

void SimDesktopWindow::paintStatusItem(QPainter& painter, const sim::DesktopStatusItem& item, const QColor& color) {
    if (!item.image) {
        return;
    }
    // A template image takes the colour of the menu bar's text.
    QImage tinted = toQImage(*item.image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tinted.isNull()) {
        return;
    }
    QPainter tint(&tinted);
    // SourceIn keeps the picture's own alpha and replaces its colours, so only the shape of the
    // image survives. It needs a format with an alpha channel, hence the conversion above.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), color);
    // The painter has to let go of the image before the image is drawn with another one.
    tint.end();
    const QSizeF size(item.image->size().width, item.image->size().height);
    const QRectF frame = local(item.frame);
    painter.drawImage(QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size), tinted);
}

void SimDesktopWindow::mousePressEvent(QMouseEvent* event) {
    if (!display_) {
        return;
    }
    // The Dock is asked first and takes left presses only, and none where it is concealed. Any
    // other press goes on to the status items.
    if (display_->dock && onDockClick_ && event->button() == Qt::LeftButton &&
        local(display_->dock->frame).contains(event->position()) &&
        visibleDockArea(*display_->dock).contains(event->position())) {
        const Rect& frame = display_->frame;
        const std::function<void(Point)> handler = onDockClick_;
        // The reverse of local(): a press at y 880 in a display 900 high with its origin at 0
        // becomes y 20.
        handler(Point(frame.minX() + event->position().x(), frame.maxY() - event->position().y()));
        return;
    }
    if (!onStatusItemClick_) {
        return;
    }
    for (std::size_t index = 0; index < display_->statusItems.size(); ++index) {
        // The frame decides, not the picture, so an item without an image can be clicked as well.
        // Where frames overlap the first item wins, and its index is its place in this display's
        // list.
        if (!local(display_->statusItems[index].frame).contains(event->position())) {
            continue;
        }
        StatusItemClick click;
        click.button =
            event->button() == Qt::RightButton ? StatusItemClick::Button::right : StatusItemClick::Button::left;
        click.modifierFlags = modifierFlagsFromQt(event->modifiers());
        // A copy: a menu opened by the click runs its own loop, in which this window may go away.
        const StatusItemClickHandler handler = onStatusItemClick_;
        handler(index, click);
        return;
    }
}

void SimDesktopWindow::paintDock(QPainter& painter, const sim::DesktopDock& dock) {
    const bool dark = isDark(scene_);
    // Where the Dock is concealed the desktop beneath it shows instead.
    const QPainterPath visible = visibleDockArea(dock);
    painter.save();
    painter.setClipPath(visible, Qt::IntersectClip);
    // Moved in by half a point so that the one-point outline lies wholly inside the frame instead
    // of straddling its edge.
    const QRectF frame = local(dock.frame).adjusted(0.5, 0.5, -0.5, -0.5);
    // A third of the tile's size, roughly: 16 for tiles of 50, and never below 6.
    const double radius = std::max(6.0, dock.tileSize * 0.32);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, withAlpha(dark ? QColor(40, 40, 46) : QColor(250, 250, 252), dark ? 140 : 105,
                                      scene_.reduceTransparency));
    painter.setPen(QPen(QColor(255, 255, 255, dark ? 60 : 120), 1));
    painter.drawPath(shape);
    for (const sim::DesktopTile& tile : dock.tiles) {
        paintTile(painter, tile, dock);
    }
    // Takes back the clip and also the brush a running indicator sets, which would otherwise fill
    // the outline of the next Dock painted with this painter.
    painter.restore();
}

// The whole window less the concealed parts. Painting and mousePressEvent() share it, so a place
// where the Dock is not seen does not react as the Dock either.
QPainterPath SimDesktopWindow::visibleDockArea(const sim::DesktopDock& dock) const {
    QPainterPath visible;
    visible.addRect(QRectF(rect()));
    for (const Rect& concealed : dock.concealed) {
        QPainterPath hidden;
        hidden.addRect(local(concealed));
        visible = visible.subtracted(hidden);
    }
    return visible;
}

void SimDesktopWindow::paintTile(QPainter& painter, const sim::DesktopTile& tile, const sim::DesktopDock& dock) {
    const QRectF frame = local(tile.frame);
    const QRectF dockFrame = local(dock.frame);
    const sim::DockEdge edge = dock.edge;
    const bool dark = isDark(scene_);
    if (tile.isSeparator) {
        const QColor line(dark ? 255 : 0, dark ? 255 : 0, dark ? 255 : 0, 70);
        painter.setPen(QPen(line, 1));
        const QPointF centre = frame.center();
        if (edge == sim::DockEdge::bottom) {
            painter.drawLine(QPointF(centre.x(), frame.top() + 4), QPointF(centre.x(), frame.bottom() - 4));
        } else {
            painter.drawLine(QPointF(frame.left() + 4, centre.y()), QPointF(frame.right() - 4, centre.y()));
        }
        return;
    }
    const QSize pixels = (frame.size() * devicePixelRatioF()).toSize();
    if (tile.thumbnail) {
        // A minimized window: its picture, fitted into the tile.
        const QImage& shown = picture(*tile.thumbnail);
        // Fitted into nine tenths of the tile with its proportions kept: a 1200 by 800 picture in
        // a tile of 50 is drawn 45 by 30, centred.
        const QSizeF fitted = QSizeF(shown.size()).scaled(frame.size() * 0.9, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), shown);
    } else if (tile.iconPath && !icon(*tile.iconPath, pixels).isNull()) {
        painter.drawImage(frame, icon(*tile.iconPath, pixels));
    } else {
        QPainterPath placeholder;
        placeholder.addRoundedRect(frame.adjusted(2, 2, -2, -2), frame.width() * 0.22, frame.width() * 0.22);
        painter.fillPath(placeholder, QColor(142, 142, 147));
        painter.setPen(Qt::white);
        painter.drawText(frame, Qt::AlignCenter, QString::fromStdString(tile.label.substr(0, 1)));
    }
    // Comes before the test for running, so a tile whose application is not running still shows
    // its badge.
    paintBadge(painter, tile, frame);
    if (!tile.isRunning) {
        return;
    }
    // The running indicator sits in the middle of the Dock's padding, between the icon and the
    // screen edge.
    const double dot = std::clamp(frame.width() / 12, 3.0, 5.0);
    QPointF centre;
    switch (edge) {
    case sim::DockEdge::bottom:
        // Halfway between the tile's edge and the Dock's: with the tile ending at 890 and the Dock
        // at 896, the dot is centred on 893.
        centre = QPointF(frame.center().x(), (frame.bottom() + dockFrame.bottom()) / 2);
        break;
    case sim::DockEdge::left:
        centre = QPointF((frame.left() + dockFrame.left()) / 2, frame.center().y());
        break;
    case sim::DockEdge::right:
        centre = QPointF((frame.right() + dockFrame.right()) / 2, frame.center().y());
        break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(235, 235, 235) : QColor(40, 40, 40));
    painter.drawEllipse(centre, dot / 2, dot / 2);
}

// Holds one picture per file, read again when the tile's pixel size changes. A failed read is kept
// as a null image too, so a broken file is not opened at every paint. Use the reference before the
// next call, which may insert another entry.
const QImage& SimDesktopWindow::icon(const std::filesystem::path& path, QSize pixels) {
    const QString file = QString::fromStdString(path.string());
    auto found = icons_.find(file);
    if (found == icons_.end() || found->pixels != pixels) {
        // Kept at the tile's pixels, and only at the latest: an application's icon file holds a
        // picture many times that.
        QImageReader reader(file);
        const QSize size = reader.size();
        // Scales down only: a 512 by 512 icon is read at 96 by 96 for a tile of that many pixels,
        // while a smaller one is read as it is. If the reader cannot tell the size beforehand, the
        // picture is read in full.
        if (size.isValid() && !pixels.isEmpty() && (size.width() > pixels.width() || size.height() > pixels.height())) {
            reader.setScaledSize(size.scaled(pixels, Qt::KeepAspectRatio));
        }
        found = icons_.insert(file, TileIcon{pixels, reader.read()});
    }
    return found->image;
}

} // namespace zelmar::platform::qt
