/*
 * Puts up a line of text about the size items are drawn at, and takes it down again. The
 * constructor lays out a small symbol beside an empty text and starts hidden; later calls hand in
 * layout metrics, from which one optional number settles both the wording and the visibility.
 */
#include "editor/sections/appearance/item_size_override_notice.h"

#include "editor/sections/appearance/appearance_percent.h"
#include "editor/widgets/symbol_icon.h"

#include "layout/geometry/metrics/palette_metrics.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zelmar::editor {

ItemSizeOverrideNotice::ItemSizeOverrideNotice(QWidget* parent)
    : QWidget(parent), icon_(new QLabel), text_(new QLabel) {
    setObjectName("itemSizeOverrideNotice");
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    icon_->setPixmap(symbolIcon("info.circle", 13, palette().color(QPalette::PlaceholderText)).pixmap(13, 13));
    text_->setWordWrap(true);
    text_->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(icon_, 0, Qt::AlignTop);
    line->addWidget(text_, 1);
    setVisible(false);
}

void ItemSizeOverrideNotice::show(const PaletteMetrics& metrics) {
    // An empty result means there is nothing to report, so the same optional clears the text and
    // hides the widget. This show hides QWidget's own show() by name, which is why visibility goes
    // through setVisible.
    const std::optional<std::int64_t> shownSize = temporaryItemSize(metrics.iconSize, metrics.runtimeScale());
    text_->setText(shownSize ? tr("Items are temporarily shown at %1 points instead of the configured value due to "
                                  "space constraints.")
                                   .arg(static_cast<qlonglong>(*shownSize))
                             : QString());
    setVisible(shownSize.has_value());
}

} // namespace zelmar::editor
