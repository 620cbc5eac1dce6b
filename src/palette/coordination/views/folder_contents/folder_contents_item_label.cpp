/*
 * Draws one item's icon and name and keeps an icon task in step with what is shown. Between
 * appear() and disappear(), update() replaces the task when the request built from the inputs and
 * the cache's generation differs from the one last started. The task leaves its image in
 * loadedIcon_ and then calls onChange_. Painting does not wait for it: displayedIcon() picks the
 * best image at hand.
 */
#include "palette/coordination/views/folder_contents/folder_contents_item_label.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "platform/qt/qt_image.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <utility>

namespace zelmar::views {

namespace {

// These two match FolderContentsIconLoadRequest::dimension(), which sets the pixels asked of the
// cache; if they differed, icons would be drawn scaled.
constexpr double kListIcon = 20;
constexpr double kGridIcon = 64;
constexpr double kSpacing = 6;
constexpr double kListInset = 10;
constexpr double kChevron = 11;

// A byte offset of the name's UTF-8 text as a UTF-16 position; none inside a character or past
// the end.
std::optional<int> utf16Position(const std::string& name, std::size_t offset) {
    // UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) offset 1 is refused, while 0
    // and 2 pass, 2 becoming UTF-16 position 1. An offset equal to the size is valid, as ranges
    // may end there.
    if (offset > name.size() || (offset < name.size() && (static_cast<unsigned char>(name[offset]) & 0xC0) == 0x80)) {
        return std::nullopt;
    }
    return static_cast<int>(QString::fromUtf8(name.data(), static_cast<qsizetype>(offset)).size());
}

} // namespace

// Starts no loading; that waits for appear(). The cache may be null, in which case there is
// neither a request nor a placeholder.
FolderContentsItemLabel::FolderContentsItemLabel(Executor& mainExecutor,
                                                 std::shared_ptr<FolderContentsIconCache> iconCache,
                                                 std::function<void()> onChange)
    : mainExecutor_(mainExecutor), iconCache_(std::move(iconCache)), onChange_(std::move(onChange)) {}

FolderContentsItemLabel::~FolderContentsItemLabel() {
    // The task holds a bare pointer to this label, and cancelling is what tells it not to use that
    // pointer again.
    if (loading_) {
        loading_->cancel();
    }
}

void FolderContentsItemLabel::update(Inputs inputs, double displayScale) {
    inputs_ = std::move(inputs);
    displayScale_ = displayScale;
    // A change of selection or highlights alone leaves the request equal and the running task
    // undisturbed. While the label is not shown the inputs are only stored, and appear() loads
    // from them.
    if (isShown_ && iconLoadRequest() != loadingRequest_) {
        restartLoading();
    }
}

void FolderContentsItemLabel::appear() {
    if (!isShown_) {
        isShown_ = true;
        restartLoading();
    }
}

void FolderContentsItemLabel::disappear() {
    if (!isShown_) {
        return;
    }
    isShown_ = false;
    // Labels scrolled away keep no icon alive; the cache keeps what its budget allows.
    loadedIcon_.reset();
    loadingRequest_.reset();
    if (loading_) {
        // Emptying loading_ before cancel() runs means the label no longer holds the task while it
        // is being cancelled.
        std::exchange(loading_, std::nullopt)->cancel();
    }
}

std::optional<FolderContentsIconLoadRequest> FolderContentsItemLabel::iconLoadRequest() const {
    if (!iconCache_) {
        return std::nullopt;
    }
    return FolderContentsIconLoadRequest::make(inputs_.loadsIcon, inputs_.entry ? &*inputs_.entry : nullptr,
                                               inputs_.style, displayScale_, iconCache_->generation.get());
}

void FolderContentsItemLabel::restartLoading() {
    if (loading_) {
        std::exchange(loading_, std::nullopt)->cancel();
    }
    // An earlier image is kept while a new request runs. If only the generation changed, its
    // artwork still matches and displayedIcon() can go on showing it until the new one arrives.
    loadingRequest_ = iconLoadRequest();
    if (!loadingRequest_) {
        loadedIcon_.reset();
        return;
    }
    loading_ = spawn(mainExecutor_, load(this, *loadingRequest_, iconCache_->neverShowFullFolder.get()));
}

// The request is taken by value because the coroutine outlives the call, and loadingRequest_ may
// be replaced while it is suspended.
Task<void> FolderContentsItemLabel::load(FolderContentsItemLabel* label, FolderContentsIconLoadRequest request,
                                         bool neverShowFull) {
    // Cancelled when the label went or its request changed: it is not touched then.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    // Its own reference keeps the cache alive across the await, even if the label goes away
    // meanwhile.
    const std::shared_ptr<FolderContentsIconCache> cache = label->iconCache_;
    std::optional<Image> image = co_await cache->icon(request.artwork, label->inputs_.resourceAccessURL);
    // Cancellation must be tested first, since the label may be gone and the next test reads it.
    // That test also drops a result whose request changed without a restart, such as after a new
    // generation with no update().
    if (currentTaskIsCancelled() || label->iconLoadRequest() != request || !image) {
        co_return;
    }
    label->loadedIcon_ = LoadedIcon{request.artwork, neverShowFull, std::move(*image)};
    if (label->onChange_) {
        label->onChange_();
    }
}

// Tries the shared cache, then the label's own loaded image, then the placeholder for the entry's
// kind.
std::optional<Image> FolderContentsItemLabel::displayedIcon() const {
    if (!inputs_.entry) {
        return std::nullopt;
    }
    const double dimension = FolderContentsIconLoadRequest::dimension(inputs_.style);
    if (const std::optional<FolderContentsIconLoadRequest> request = iconLoadRequest()) {
        if (std::optional<Image> cached = iconCache_->cachedIcon(request->artwork)) {
            return cached;
        }
        // The full-folder setting matters to folders alone. An image loaded while it was false is
        // refused for a folder once it is true, but still serves an entry of another kind.
        if (loadedIcon_ && loadedIcon_->request == request->artwork &&
            (inputs_.entry->iconKind != FolderContentsIconKind::folder ||
             loadedIcon_->neverShowFullFolder == iconCache_->neverShowFullFolder.get())) {
            return loadedIcon_->image;
        }
    }
    if (!iconCache_) {
        return std::nullopt;
    }
    return iconCache_->placeholderIcon(inputs_.entry->iconKind, dimension, displayScale_);
}

void FolderContentsItemLabel::paint(QPainter& painter, const QRectF& frame, const QWidget& view) const {
    paintFolderContentsSelection(painter, view, frame, inputs_.isSelected);
    const QColor foreground = folder_contents_colors::primary;
    painter.setPen(foreground);
    if (inputs_.style == FolderContentsStyle::list) {
        // For a directory in a frame from 0 to 300, the icon spans 10 to 30, the name starts at
        // 36, the chevron spans 279 to 290 and the name ends at 273, 237 wide. Without an entry
        // the name starts at 10.
        double x = frame.left() + kListInset;
        const double middle = frame.center().y();
        if (inputs_.entry) {
            paintIcon(painter, QRectF(x, middle - kListIcon / 2, kListIcon, kListIcon));
            x += kListIcon + kSpacing;
        }
        double right = frame.right() - kListInset;
        if (inputs_.entry && inputs_.entry->isDirectory) {
            paintFolderContentsSymbol(painter, QRectF(right - kChevron, middle - kChevron / 2, kChevron, kChevron),
                                      QStringLiteral("chevron.right"), foreground);
            right -= kChevron;
        }
        paintName(painter, QRectF(x, frame.top(), std::max(0.0, right - kSpacing - x), frame.height()), false);
        return;
    }
    const QRectF inner = frame.adjusted(3, 3, -3, -3);
    paintIcon(painter, QRectF(inner.center().x() - kGridIcon / 2, inner.top(), kGridIcon, kGridIcon));
    paintName(painter, QRectF(inner.left(), inner.top() + kGridIcon + 2, inner.width(), kNameHeight), true);
}

void FolderContentsItemLabel::paintIcon(QPainter& painter, const QRectF& frame) const {
    if (!inputs_.entry) {
        if (inputs_.style == FolderContentsStyle::icons) {
            painter.save();
            painter.setOpacity(0.7);
            paintFolderContentsSymbol(painter, frame.adjusted(12, 12, -12, -12),
                                      QStringLiteral("arrowshape.turn.up.right.circle"),
                                      folder_contents_colors::primary);
            painter.restore();
        }
        return;
    }
    if (const std::optional<Image> icon = displayedIcon()) {
        painter.save();
        // Pixel sizes are rounded up, so at a scale of 1.1 a 64 point icon has 71 pixels for 70.4
        // and is resampled slightly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, platform::qt::toQImage(*icon));
        painter.restore();
    }
}

void FolderContentsItemLabel::paintName(QPainter& painter, const QRectF& frame, bool twoLines) const {
    const std::string& name = inputs_.name;
    QString text = QString::fromStdString(name);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& range : inputs_.highlightRanges) {
        const std::optional<int> begin = utf16Position(name, range.begin);
        const std::optional<int> end = utf16Position(name, range.end);
        // A bad range is skipped by itself; the name and its other highlights are still drawn.
        if (!begin || !end || *end < *begin) {
            Loggers::items.error("Could not highlight a folder contents match in %{public}s", name);
            continue;
        }
        QTextLayout::FormatRange format;
        format.start = *begin;
        format.length = *end - *begin;
        format.format.setForeground(Qt::black);
        format.format.setBackground(folder_contents_colors::findHighlight);
        formats.push_back(format);
    }
    const QFontMetricsF metrics(painter.font());
    if (!twoLines && metrics.horizontalAdvance(text) > frame.width()) {
        // Cut in the middle; the highlights no longer line up with what is left.
        text = metrics.elidedText(text, Qt::ElideMiddle, frame.width());
        formats.clear();
    }
    QTextLayout layout(text, painter.font());
    QTextOption option(twoLines ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(twoLines ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    double height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid() && lines < (twoLines ? 2 : 1);
         line = layout.createLine(), ++lines) {
        line.setLineWidth(frame.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Two-line names hang from the top, so a short one keeps the same distance to its icon as a
    // long one. A single line is centred: 16 high in a frame of 28 starts 6 down.
    const double top = twoLines ? frame.top() : frame.top() + (frame.height() - height) / 2;
    painter.save();
    // Intersecting keeps whatever clip the painter already had instead of replacing it.
    painter.setClipRect(frame, Qt::IntersectClip);
    layout.draw(&painter, QPointF(frame.left(), top));
    painter.restore();
}

} // namespace zelmar::views
