/*
 * Makes square thumbnails as jobs on the work executor. A request gets an id and an entry in the
 * shared, mutex-guarded state; its job reads the cancel flag once, tries the file as a picture,
 * then the item's icon, and removes the entry before it calls the completion. The job captures its
 * own copies and shared pointers, not the QtQuickLook object, so it can still run after that
 * object is gone.
 */
#include "platform/qt/qt_quick_look.h"

#include "platform/qt/qt_image.h"
#include "platform/system/image_codec.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelmar::platform::qt {

namespace {

int pixelsOf(const ThumbnailRequest& request) {
    // The longer side sets the square: 100 x 60 points at scale 2 ask for 200 pixels, if the upper
    // limit allows.
    const double pixels = std::ceil(std::max(request.size.width, request.size.height) * request.scale);
    // clamp lets NaN through, and converting that to int is undefined, so a value that is not
    // finite becomes 1.
    return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 1.0, double(kMaxThumbnailPixels))) : 1;
}

// The picture in `contents`, the file at `path`, reduced and framed at `pixels`; none when Qt's
// readers cannot read it or it is too large a side.
std::optional<QImage> picture(const std::string& path, const Bytes& contents, int pixels) {
    QByteArray data(reinterpret_cast<const char*>(contents.data()), static_cast<qsizetype>(contents.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The name's extension is the first guess at the format, as for a file Qt opens itself.
    QImageReader reader(&buffer, QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1());
    if (!reader.canRead()) {
        return std::nullopt;
    }
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    // The size is checked before reader.read(), so an oversized picture is refused without being
    // decoded in full; one whose size the reader cannot tell is refused too.
    if (!source.isValid() || source.width() > kMaxThumbnailSourcePixels ||
        source.height() > kMaxThumbnailSourcePixels) {
        return std::nullopt;
    }
    // A 1000 x 2 picture at 64 pixels would come to 64 x 0, hence the minimum of 1. The scaling
    // precedes the orientation transform, and a quarter turn still fits because the box is square.
    reader.setScaledSize(source.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    QImage framed(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawImage(QPoint((pixels - image.width()) / 2, (pixels - image.height()) / 2), image);
    painter.end();
    return framed;
}

} // namespace

Expected<ImageRepresentation, Error> quickLookThumbnail(const FileSystem& files, const std::string& path, int pixels,
                                                        const QtQuickLook::ItemIcon& itemIcon) {
    // Read through the file system, whose read ends at its deadline where the file hangs; a file that
    // is not a regular one, is too large or does not answer shows its icon.
    if (const Expected<Bytes, Error> contents = files.readFile(path, kMaxQuickLookFileBytes)) {
        if (std::optional<QImage> image = picture(path, *contents, pixels)) {
            if (std::optional<Image> converted = imageFromQImage(*image)) {
                return converted->representations().front();
            }
        }
    }
    // Every failure above ends up here; only a missing or undrawable icon makes the result an
    // error.
    std::optional<Image> icon = itemIcon ? itemIcon(path, pixels) : std::nullopt;
    std::optional<ImageRepresentation> bitmap = icon ? rasterized(*icon, pixels, pixels) : std::nullopt;
    if (!bitmap) {
        return unexpected(quickLookError(QuickLookError::generationFailed, "No thumbnail could be made for " + path));
    }
    return *bitmap;
}

QuickLook::RequestID QtQuickLook::generateBestRepresentation(const ThumbnailRequest& request,
                                                             ThumbnailCompletion completion) {
    RequestID id = 0;
    {
        const std::lock_guard lock(state_->mutex);
        id = state_->nextID++;
        // Entered before the job is posted, because the job may run on another thread before this
        // method returns.
        state_->cancelled.emplace(id, false);
    }
    work_.post([state = state_, files = files_, id, path = request.url.path(), pixels = pixelsOf(request),
                itemIcon = itemIcon_, completion = std::move(completion)] {
        bool cancelled = false;
        {
            const std::lock_guard lock(state->mutex);
            cancelled = state->cancelled[id];
        }
        Expected<ImageRepresentation, Error> thumbnail =
            cancelled ? Expected<ImageRepresentation, Error>(unexpected(
                            quickLookError(QuickLookError::cancelled, "The thumbnail request was cancelled.")))
                      : quickLookThumbnail(*files, path, pixels, itemIcon);
        {
            const std::lock_guard lock(state->mutex);
            // From here on cancel finds no entry and does nothing. The mutex is released before
            // the completion runs, so the completion may call back into this object.
            state->cancelled.erase(id);
        }
        if (thumbnail) {
            completion(std::move(*thumbnail), std::nullopt);
        } else {
            completion(std::nullopt, std::move(thumbnail).error());
        }
    });
    return id;
}

void QtQuickLook::cancel(RequestID request) {
    const std::lock_guard lock(state_->mutex);
    if (auto found = state_->cancelled.find(request); found != state_->cancelled.end()) {
        found->second = true;
    }
}

} // namespace zelmar::platform::qt
