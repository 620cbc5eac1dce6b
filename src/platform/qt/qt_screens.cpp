/*
 * Describes the screens Qt reports and converts between Qt's coordinates, where y grows downward,
 * and coordinates measured from the primary screen's bottom left, where y grows upward. The
 * rectangle conversions that take the primary screen as an argument do the arithmetic; the shorter
 * forms look up the present one and pass it on. QtScreens builds its list afresh on each call and
 * turns Qt's screen signals into changed_.
 */
#include "platform/qt/qt_screens.h"

#include "foundation/uuid.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zelmar::platform::qt {

namespace {

// X11 and Wayland give a screen no UUID. A name-based one (version 5) over what the screen reports
// of itself and its connector stays the same from run to run, as a display's UUID does on a Mac.
std::string stableScreenUUID(const QScreen& screen) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView("zelmarvek-screen"));
    // Each part ends in a null byte, so AB with C and A with BC hash differently. Changing the
    // prefix, the parts or their order changes the UUIDs.
    for (const QString& part : {screen.manufacturer(), screen.model(), screen.serialNumber(), screen.name()}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    const QByteArray digest = hash.result();
    Uuid::ByteArray bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()), bytes.size(), bytes.begin());
    // The high half of byte 6 becomes 5, the version, and the top two bits of byte 8 become 10,
    // the variant: 0xAB turns into 0x5B here, and 0xFF into 0xBF below.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes).uuidString();
}

ScreenInfo screenInfo(const QScreen& screen, const QRect& primary) {
    ScreenInfo info;
    info.displayID = QtScreens::displayIDForName(screen.name());
    info.localizedName = (screen.model().isEmpty() ? screen.name() : screen.model()).toStdString();
    if (info.localizedName.empty()) {
        info.localizedName = "Unknown Display";
    }
    info.frame = appKitRectFromQt(screen.geometry(), primary);
    info.visibleFrame = appKitRectFromQt(screen.availableGeometry(), primary);
    info.backingScale = screen.devicePixelRatio();
    info.physicalWidthMM = screen.physicalSize().width();
    info.uuidText = stableScreenUUID(screen);
    return info;
}

} // namespace

Rect appKitRectFromQt(const QRect& rect, const QRect& primaryGeometry) {
    // y + height is used because QRect::bottom() is one less. With a 1920 x 1080 primary at the
    // origin, a 300 x 200 rectangle at (100, 50) gets y = 1080 - 250 = 830.
    return Rect(rect.x() - primaryGeometry.x(),
                (primaryGeometry.y() + primaryGeometry.height()) - (rect.y() + rect.height()), rect.width(),
                rect.height());
}

QRect qtRectFromAppKit(const Rect& rect, const Rect& primaryFrame) {
    // The same rectangle back: its top edge is at 830 + 200 = 1030, so y = 1080 - 1030 = 50. The
    // casts drop fractions.
    return QRect(static_cast<int>(rect.minX() - primaryFrame.minX()),
                 static_cast<int>(primaryFrame.maxY() - rect.maxY()), static_cast<int>(rect.width()),
                 static_cast<int>(rect.height()));
}

namespace {

QRect currentPrimaryGeometry() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry() : QRect();
}

} // namespace

Rect appKitRectFromQt(const QRect& rect) {
    return appKitRectFromQt(rect, currentPrimaryGeometry());
}

QRect qtRectFromAppKit(const Rect& rect) {
    const QRect primary = currentPrimaryGeometry();
    return qtRectFromAppKit(rect, appKitRectFromQt(primary, primary));
}

Point appKitPointFromQt(QPointF global) {
    const QRect primary = currentPrimaryGeometry();
    return Point{global.x() - primary.x(), primary.y() + primary.height() - global.y()};
}

// Needs the application object. context_ is the context of every connection made here and in
// watch, so destroying it ends them; the lambdas capture this and must not run later.
QtScreens::QtScreens() : context_(std::make_unique<QObject>()) {
    auto* application = qGuiApp;
    QObject::connect(application, &QGuiApplication::screenAdded, context_.get(), [this](QScreen* screen) {
        watch(screen);
        changed_.emit();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, context_.get(), [this] { changed_.emit(); });
    QObject::connect(application, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { changed_.emit(); });
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

QtScreens::~QtScreens() = default;

void QtScreens::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { changed_.emit(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(), [this] { changed_.emit(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context_.get(), [this] { changed_.emit(); });
}

std::vector<ScreenInfo> QtScreens::screens() const {
    std::vector<ScreenInfo> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return result;
    }
    const QRect primaryGeometry = primary->geometry();
    // The primary screen comes first, and all frames are measured from the same primary geometry.
    result.push_back(screenInfo(*primary, primaryGeometry));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            result.push_back(screenInfo(*screen, primaryGeometry));
        }
    }
    return result;
}

DisplayID QtScreens::displayIDForName(const QString& name) {
    // FNV-1a over the UTF-8 name.
    std::uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed.
        hash = (hash ^ static_cast<std::uint8_t>(byte)) * 16777619u;
    }
    // A hash of 0 becomes 1, so no name yields 0.
    return hash == 0 ? 1 : hash;
}

} // namespace zelmar::platform::qt
