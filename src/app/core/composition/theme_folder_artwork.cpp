/*
 * Fills gaps in the bundled folder artwork from the icon theme up front, then answers lookups from
 * the bundle first and the prepared images second.
 */
#include "app/core/composition/theme_folder_artwork.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <map>
#include <memory>
#include <utility>

namespace zelmar::app {

ArtworkFiles withThemeFolderArtwork(ArtworkFiles bundled, const ThemeIcons& theme) {
    auto fromTheme = std::make_shared<std::map<std::string, Bytes>>();
    for (const auto& [file, icon] : {std::pair{"folder.png", "folder"}, std::pair{"folder-full.png", "folder-open"}}) {
        // A bundled image wins, and the theme is then not asked for its counterpart.
        if (bundled && bundled(file)) {
            continue;
        }
        if (std::optional<Bytes> png = theme ? theme(icon) : std::nullopt) {
            fromTheme->emplace(file, std::move(*png));
        }
    }
    // The map is not changed after this point, so concurrent calls only read it, and copies of the
    // returned function share one set of images.
    return [bundled = std::move(bundled), fromTheme](const std::string& fileName) -> std::optional<Bytes> {
        if (std::optional<Bytes> bytes = bundled ? bundled(fileName) : std::nullopt) {
            return bytes;
        }
        const auto found = fromTheme->find(fileName);
        return found == fromTheme->end() ? std::nullopt : std::optional(found->second);
    };
}

std::optional<Bytes> themeIconPNG(const std::string& iconName) {
    constexpr int kSide = 256;
    // Theme icons and pixmaps need a running GUI application, so this test comes before any of
    // them is touched.
    if (QGuiApplication::instance() == nullptr || !QIcon::hasThemeIcon(QString::fromStdString(iconName))) {
        return std::nullopt;
    }
    const QPixmap pixmap = QIcon::fromTheme(QString::fromStdString(iconName)).pixmap(kSide, kSide);
    QByteArray png;
    QBuffer buffer(&png);
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return Bytes(png.begin(), png.end());
}

} // namespace zelmar::app
