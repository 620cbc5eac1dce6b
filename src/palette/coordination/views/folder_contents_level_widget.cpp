#include "palette/coordination/views/folder_contents_level_widget.h"

#include "palette/coordination/views/bubble_painting.h"

#include "items/folder_contents/folder_contents_row.h"

#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/qt_modifier_flags.h"

#include "foundation/observation/observe.h"
#include "foundation/text/localized_strings.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelmar::views {

namespace {

constexpr double kRowHeight = 28;
constexpr double kChevronWidth = 24;
constexpr double kIconCellWidth = 95;
constexpr double kIconCellHeight = 104;
constexpr double kIconSpacing = 2;
constexpr int kFilterHeight = 26;
constexpr int kFilterButtonWidth = 28;
constexpr std::uint16_t kDeleteKeyCode = 51;

// A user-visible text from the string table.
QString userText(std::string_view key) {
    return QString::fromStdString(localizedString(key));
}

QString sortOptionTitle(const FolderContentsSortOption& option) {
    if (option.isReverse()) {
        return userText("Reverse Order");
    }
    switch (*option.field) {
    case FolderContentsSortField::name:
        return userText("Name");
    case FolderContentsSortField::size:
        return userText("Size");
    case FolderContentsSortField::dateAdded:
        return userText("Date Added");
    case FolderContentsSortField::dateModified:
        return userText("Date Modified");
    case FolderContentsSortField::dateCreated:
        return userText("Date Created");
    case FolderContentsSortField::kind:
        return userText("Kind");
    }
    return {};
}

// The UTF-16 position in `name` of a byte offset of its UTF-8 text.
int utf16Position(const std::string& name, std::size_t offset) {
    return static_cast<int>(QString::fromUtf8(name.data(), static_cast<qsizetype>(offset)).size());
}

// A name with the filter's matches marked by a tinted background.
void drawHighlightedName(QPainter& painter, const QRectF& frame, const std::string& name,
                         const std::vector<TextRange>& ranges, bool centred) {
    const QString text = QString::fromStdString(name);
    QTextLayout layout(text, painter.font());
    QTextOption option(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(centred ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& range : ranges) {
        QTextLayout::FormatRange format;
        format.start = utf16Position(name, range.begin);
        format.length = utf16Position(name, range.end) - format.start;
        format.format.setBackground(QColor(255, 214, 10, 110));
        formats.push_back(format);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(frame.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (centred && height >= frame.height()) {
            break;
        }
    }
    layout.endLayout();
    const double top = centred ? frame.top() : frame.top() + (frame.height() - height) / 2;
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    layout.draw(&painter, QPointF(frame.left(), top));
    painter.restore();
}

// Calls an action through a copy: the action may close the level, which clears the actions.
template <typename Action, typename... Arguments> void perform(const Action& action, Arguments&&... arguments) {
    if (action) {
        const Action copy = action;
        copy(std::forward<Arguments>(arguments)...);
    }
}

} // namespace

FolderContentsLevelWidget::FolderContentsLevelWidget(Executor& mainExecutor) : mainExecutor_(mainExecutor) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    filterField_ = new QLineEdit(this);
    filterField_->setPlaceholderText(QStringLiteral("Filter"));
    filterField_->hide();
    filterField_->installEventFilter(this);
    QObject::connect(filterField_, &QLineEdit::textEdited, this, [this] { filterTextDidChange(); });
    caseToggle_ = new QToolButton(this);
    caseToggle_->setText(QStringLiteral("Aa"));
    caseToggle_->setToolTip(QStringLiteral("Match Case"));
    caseToggle_->setCheckable(true);
    caseToggle_->setFocusPolicy(Qt::NoFocus);
    caseToggle_->hide();
    QObject::connect(caseToggle_, &QToolButton::clicked, this,
                     [this](bool checked) { perform(actions_.filterCaseSensitivityChanged, checked); });
    filterClose_ = new QToolButton(this);
    filterClose_->setText(QStringLiteral("✕"));
    filterClose_->setToolTip(QStringLiteral("Close Filter"));
    filterClose_->setFocusPolicy(Qt::NoFocus);
    filterClose_->hide();
    QObject::connect(filterClose_, &QToolButton::clicked, this, [this] { perform(actions_.filterDismiss); });
}

void FolderContentsLevelWidget::setContent(std::shared_ptr<FolderContentsSession> session,
                                           std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                                           FolderContentsLevelActions actions) {
    session_ = std::move(session);
    presentation_ = std::move(presentation);
    isSortMenu_ = isSortMenu;
    actions_ = std::move(actions);
    hoveredRow_.reset();
    hovered_.reset();
    observation_ = observe(
        mainExecutor_,
        [this] {
            if (!session_ || !presentation_) {
                return;
            }
            (void)session_->rawEntries();
            (void)session_->isLoading();
            (void)session_->errorMessage();
            (void)session_->searchQuery();
            (void)session_->isSearchVisible();
            (void)session_->isSearchCaseSensitive();
            (void)presentation_->isFilterFocused();
            (void)session_->sortState().settings();
            (void)presentation_->contentSize();
            (void)presentation_->selectedURL();
            (void)presentation_->isSortMenuSelected();
            (void)presentation_->selectedSortOption();
            (void)presentation_->arrowEdge();
            (void)presentation_->arrowOffset();
            (void)presentation_->columnCount();
            (void)presentation_->style();
        },
        [this] { selectionDidChange(); });
    scrollOffset_ = 0;
    contentDidChange();
}

void FolderContentsLevelWidget::clearContent() {
    observation_ = {};
    session_.reset();
    presentation_.reset();
    actions_ = {};
    updateFilterField();
    update();
}

void FolderContentsLevelWidget::updateFilterField() {
    const bool shows = session_ && presentation_ && !isSortMenu_ && session_->isSearchVisible();
    for (QWidget* part : {static_cast<QWidget*>(filterField_), static_cast<QWidget*>(caseToggle_),
                          static_cast<QWidget*>(filterClose_)}) {
        part->setVisible(shows);
    }
    if (!shows) {
        announcedFilterEditor_ = false;
        if (filterField_->hasFocus()) {
            setFocus();
        }
        return;
    }
    const QRectF body = bodyRect();
    const int left = static_cast<int>(body.left()) + 8;
    const int top = static_cast<int>(body.top()) + 6;
    const int width = static_cast<int>(body.width()) - 16 - 2 * kFilterButtonWidth;
    filterField_->setGeometry(left, top, std::max(width, 40), kFilterHeight);
    caseToggle_->setGeometry(filterField_->geometry().right() + 1, top, kFilterButtonWidth, kFilterHeight);
    filterClose_->setGeometry(caseToggle_->geometry().right() + 1, top, kFilterButtonWidth, kFilterHeight);
    const QString query = QString::fromStdString(session_->searchQuery());
    if (filterField_->text() != query) {
        filterField_->setText(query);
    }
    caseToggle_->setChecked(session_->isSearchCaseSensitive());
    if (!presentation_->isFilterFocused()) {
        announcedFilterEditor_ = false;
        if (filterField_->hasFocus()) {
            setFocus();
        }
        return;
    }
    filterField_->setFocus();
    if (!announcedFilterEditor_) {
        announcedFilterEditor_ = true;
        perform(actions_.filterEditorReady);
    }
}

void FolderContentsLevelWidget::filterTextDidChange() {
    if (!session_) {
        return;
    }
    session_->setSearchQuery(filterField_->text().toStdString());
    perform(actions_.filterChanged);
}

void FolderContentsLevelWidget::interpretFilterKeys(const std::vector<platform::InputEvent>& events) {
    // The replayed keys change the filter once.
    const QSignalBlocker blocker(filterField_);
    for (const platform::InputEvent& event : events) {
        if (event.keyCode == kDeleteKeyCode) {
            filterField_->backspace();
        } else {
            const bool option = event.modifierFlags.contains(platform::ModifierFlags::option);
            filterField_->insert(QString::fromStdString(
                event.characters.empty() && option ? event.charactersIgnoringModifiers : event.characters));
        }
    }
    filterTextDidChange();
}

void FolderContentsLevelWidget::selectionDidChange() {
    scrollSelectionIntoView();
    contentDidChange();
}

void FolderContentsLevelWidget::contentDidChange() {
    update();
    updateFilterField();
    if (!actions_.entryFrame) {
        return;
    }
    for (const Row& row : rows()) {
        if (row.entry) {
            const QRectF& frame = row.frame;
            actions_.entryFrame(row.entry->url, Rect(frame.x(), frame.y(), frame.width(), frame.height()));
        } else if (row.kind == Row::Kind::sortBy) {
            const QRectF& frame = row.frame;
            perform(actions_.sortMenuFrame, Rect(frame.x(), frame.y(), frame.width(), frame.height()));
        }
    }
}

QRectF FolderContentsLevelWidget::bodyRect() const {
    return bubbleBody(QRectF(rect()), presentation_ ? presentation_->arrowEdge() : std::nullopt);
}

std::vector<FolderContentsLevelWidget::Row> FolderContentsLevelWidget::rows() const {
    std::vector<Row> rows;
    if (!session_ || !presentation_) {
        return rows;
    }
    const QRectF body = bodyRect();
    double y = body.top() + 6;
    if (isSortMenu_) {
        for (const FolderContentsSortOption& option : FolderContentsSortOption::allCases()) {
            rows.push_back({QRectF(body.left() + 4, y, body.width() - 8, kRowHeight), std::nullopt,
                            Row::Kind::sortOption, option});
            y += kRowHeight;
        }
        return rows;
    }
    const ListArea area = listArea();
    const bool icons = presentation_->style() == FolderContentsStyle::icons;
    const int columns = std::max(presentation_->columnCount(), 1);
    const std::vector<FolderContentsRow> list = FolderContentsRow::rows(
        session_->refreshSearchResult().entries, session_->url(), presentation_->footerActionsLayout());
    const auto footerRows = static_cast<double>(footerRowCount(presentation_->footerActionsLayout()));
    // The footer rows sit at the bottom of the bubble, in their order; entries scroll inside the
    // list area above them, and those outside it are neither drawn nor hit.
    double footer = body.bottom() - 6 - kRowHeight * footerRows;
    std::size_t index = 0;
    for (const FolderContentsRow& row : list) {
        const FolderContentsEntry* entry = row.entry();
        if (!entry) {
            const Row::Kind kind =
                row.id().kind == FolderContentsRowID::Kind::sortBy ? Row::Kind::sortBy : Row::Kind::openFolder;
            rows.push_back(
                {QRectF(body.left() + 4, footer, body.width() - 8, kRowHeight), std::nullopt, kind, std::nullopt});
            footer += kRowHeight;
            continue;
        }
        QRectF frame;
        if (icons) {
            const double x = body.left() + 12 + static_cast<double>(index % columns) * (kIconCellWidth + kIconSpacing);
            const double top =
                area.top + 6 - scrollOffset_ + static_cast<double>(index / columns) * (kIconCellHeight + kIconSpacing);
            frame = QRectF(x, top, kIconCellWidth, kIconCellHeight);
        } else {
            frame = QRectF(body.left() + 4, area.top - scrollOffset_ + static_cast<double>(index) * kRowHeight,
                           body.width() - 8, kRowHeight);
        }
        ++index;
        if (frame.bottom() > area.top && frame.top() < area.bottom) {
            rows.push_back({frame, *entry, Row::Kind::entry, std::nullopt});
        }
    }
    return rows;
}

FolderContentsLevelWidget::ListArea FolderContentsLevelWidget::listArea() const {
    const QRectF body = bodyRect();
    ListArea area{body.top() + 6, body.bottom() - 6};
    if (session_ && session_->isSearchVisible()) {
        area.top += 36;
    }
    if (presentation_) {
        area.bottom -= kRowHeight * footerRowCount(presentation_->footerActionsLayout());
    }
    area.bottom = std::max(area.bottom, area.top);
    return area;
}

double FolderContentsLevelWidget::entriesHeight() const {
    const auto count = static_cast<double>(session_->refreshSearchResult().entries.size());
    if (presentation_->style() == FolderContentsStyle::list) {
        return count * kRowHeight;
    }
    const double columns = std::max(presentation_->columnCount(), 1);
    return 12 + std::ceil(count / columns) * (kIconCellHeight + kIconSpacing);
}

void FolderContentsLevelWidget::scrollBy(double delta) {
    if (!session_ || !presentation_ || isSortMenu_) {
        return;
    }
    const ListArea area = listArea();
    const double limit = std::max(0.0, entriesHeight() - (area.bottom - area.top));
    const double offset = std::clamp(scrollOffset_ + delta, 0.0, limit);
    if (offset != scrollOffset_) {
        scrollOffset_ = offset;
        contentDidChange();
    }
}

void FolderContentsLevelWidget::scrollSelectionIntoView() {
    if (!session_ || !presentation_ || isSortMenu_ || !presentation_->selectedURL()) {
        scrollBy(0);
        return;
    }
    const std::vector<FolderContentsEntry>& entries = session_->refreshSearchResult().entries;
    const auto found = std::find_if(entries.begin(), entries.end(), [this](const FolderContentsEntry& entry) {
        return entry.url == *presentation_->selectedURL();
    });
    if (found == entries.end()) {
        scrollBy(0);
        return;
    }
    const auto index = static_cast<double>(found - entries.begin());
    const bool list = presentation_->style() == FolderContentsStyle::list;
    const double columns = list ? 1 : std::max(presentation_->columnCount(), 1);
    const double height = list ? kRowHeight : kIconCellHeight + kIconSpacing;
    const double top = std::floor(index / columns) * height + (list ? 0 : 6);
    const ListArea area = listArea();
    const double visible = area.bottom - area.top;
    if (top < scrollOffset_) {
        scrollBy(top - scrollOffset_);
    } else if (top + height > scrollOffset_ + visible) {
        scrollBy(top + height - visible - scrollOffset_);
    } else {
        scrollBy(0);
    }
}

void FolderContentsLevelWidget::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const double delta = pixels.isNull() ? -event->angleDelta().y() / 120.0 * kRowHeight * 3 : -pixels.y();
    scrollBy(delta);
    event->accept();
}

std::optional<FolderContentsLevelWidget::Row> FolderContentsLevelWidget::rowAt(QPointF point) const {
    for (const Row& row : rows()) {
        if (row.frame.contains(point)) {
            return row;
        }
    }
    return std::nullopt;
}

void FolderContentsLevelWidget::paintEvent(QPaintEvent*) {
    if (!session_ || !presentation_) {
        return;
    }
    QPainter painter(this);
    paintBubble(painter, QRectF(rect()), presentation_->arrowEdge(), presentation_->arrowOffset(),
                QColor(36, 36, 42, 235), QColor(255, 255, 255, 30));
    const QRectF body = bodyRect();

    painter.setPen(Qt::white);
    const std::vector<Row> all = rows();
    const bool placeholder =
        !isSortMenu_ && (session_->isLoading() || session_->errorMessage() ||
                         std::none_of(all.begin(), all.end(), [](const Row& row) { return row.entry.has_value(); }));
    if (placeholder) {
        const QString text = session_->isLoading()      ? userText("Loading…")
                             : session_->errorMessage() ? QString::fromStdString(*session_->errorMessage())
                                                        : userText("No Items");
        painter.setPen(QColor(255, 255, 255, 160));
        painter.drawText(QRectF(body.left(), body.top(), body.width(), 141), Qt::AlignCenter, text);
    }
    const std::optional<Url>& selected = presentation_->selectedURL();
    const ListArea area = listArea();
    const QRectF listClip(0, area.top, width(), area.bottom - area.top);
    const FolderContentsSearchResult& shown = session_->refreshSearchResult();
    for (std::size_t index = 0; index < all.size(); ++index) {
        const Row& row = all[index];
        painter.setClipping(false);
        if (row.kind == Row::Kind::entry) {
            painter.setClipRect(listClip);
        }
        const bool isSelected = (row.entry && selected == row.entry->url) ||
                                (row.kind == Row::Kind::sortBy && presentation_->isSortMenuSelected()) ||
                                (row.kind == Row::Kind::openFolder && selected == session_->url()) ||
                                (row.option && presentation_->selectedSortOption() == row.option) ||
                                hoveredRow_ == index;
        if (isSelected) {
            QPainterPath highlight;
            highlight.addRoundedRect(row.frame, 6, 6);
            painter.fillPath(highlight, QColor(10, 132, 255, 200));
        }
        painter.setPen(Qt::white);
        const QRectF text = row.frame.adjusted(10, 0, -kChevronWidth, 0);
        switch (row.kind) {
        case Row::Kind::entry:
            if (presentation_->style() == FolderContentsStyle::icons) {
                painter.fillRect(QRectF(row.frame.center().x() - 24, row.frame.top() + 12, 48, 48),
                                 row.entry->isDirectory ? QColor(90, 170, 250) : QColor(200, 200, 210));
                drawHighlightedName(painter, QRectF(row.frame.left(), row.frame.top() + 72, row.frame.width(), 32),
                                    row.entry->name, shown.highlightRanges(*row.entry), true);
            } else {
                drawHighlightedName(painter, text, row.entry->name, shown.highlightRanges(*row.entry), false);
                if (row.entry->isDirectory) {
                    painter.drawText(
                        QRectF(row.frame.right() - kChevronWidth, row.frame.top(), kChevronWidth, row.frame.height()),
                        Qt::AlignCenter, QStringLiteral("›"));
                }
            }
            break;
        case Row::Kind::sortBy:
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, userText("Sort By"));
            break;
        case Row::Kind::openFolder:
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, userText("Open in Finder"));
            break;
        case Row::Kind::sortOption:
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, sortOptionTitle(*row.option));
            break;
        }
    }
}

void FolderContentsLevelWidget::keyPressEvent(QKeyEvent* event) {
    // Keys with a Mac key code reach the popup through the event monitors already; typed text
    // only arrives here.
    if (event->text().isEmpty() || platform::qt::macKeyCodeFromQt(event->key()) || !actions_.keyDown) {
        QWidget::keyPressEvent(event);
        return;
    }
    platform::InputEvent key;
    key.type = platform::EventType::keyDown;
    key.characters = event->text().toStdString();
    key.charactersIgnoringModifiers = key.characters;
    key.modifierFlags = platform::ModifierFlags{platform::qt::modifierFlagsFromQt(event->modifiers())};
    const std::function<bool(const platform::InputEvent&)> keyDown = actions_.keyDown;
    if (!keyDown(key)) {
        QWidget::keyPressEvent(event);
    }
}

void FolderContentsLevelWidget::mousePressEvent(QMouseEvent* event) {
    const std::optional<Row> row = rowAt(event->position());
    if (!row) {
        return;
    }
    switch (row->kind) {
    case Row::Kind::entry: {
        const bool onChevron = row->entry->isDirectory && presentation_->style() == FolderContentsStyle::list &&
                               event->position().x() >= row->frame.right() - kChevronWidth;
        if (onChevron && actions_.disclose) {
            perform(actions_.disclose, *row->entry);
        } else {
            perform(actions_.open, row->entry);
        }
        break;
    }
    case Row::Kind::sortBy:
        perform(actions_.sortMenu);
        break;
    case Row::Kind::openFolder:
        perform(actions_.open, std::nullopt);
        break;
    case Row::Kind::sortOption:
        perform(actions_.selectSortOption, *row->option);
        break;
    }
}

void FolderContentsLevelWidget::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<Row> row = rowAt(event->pos());
    if (!row || !row->entry || !actions_.itemCommand) {
        return;
    }
    // Made anew for each request, so that its titles follow the string table.
    QMenu menu(this);
    for (const FolderContentsItemCommand command : kFolderContentsItemCommands) {
        QObject::connect(menu.addAction(QString::fromStdString(title(command))), &QAction::triggered, this,
                         [this, command, url = row->entry->url] { perform(actions_.itemCommand, command, url); });
    }
    menu.exec(event->globalPos());
}

void FolderContentsLevelWidget::mouseMoveEvent(QMouseEvent* event) {
    const std::vector<Row> all = rows();
    std::optional<std::size_t> hovered;
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (all[index].frame.contains(event->position())) {
            hovered = index;
        }
    }
    if (hovered == hoveredRow_) {
        return;
    }
    hoveredRow_ = hovered;
    update();
    if (const std::optional<Row> left = std::exchange(hovered_, std::nullopt)) {
        reportHover(*left, false);
    }
    if (hovered) {
        hovered_ = all[*hovered];
        reportHover(*hovered_, true);
    }
}

void FolderContentsLevelWidget::leaveEvent(QEvent*) {
    hoveredRow_.reset();
    update();
    if (const std::optional<Row> left = std::exchange(hovered_, std::nullopt)) {
        reportHover(*left, false);
    }
}

void FolderContentsLevelWidget::reportHover(const Row& row, bool isOver) {
    switch (row.kind) {
    case Row::Kind::entry:
        perform(actions_.hover, row.entry, isOver);
        break;
    case Row::Kind::sortBy:
        perform(actions_.sortHover, isOver);
        break;
    case Row::Kind::sortOption:
        perform(actions_.sortOptionHover, *row.option, isOver);
        break;
    case Row::Kind::openFolder:
        break;
    }
}

bool FolderContentsLevelWidget::eventFilter(QObject* watched, QEvent* event) {
    const bool focusIn = event->type() == QEvent::FocusIn;
    if (watched != filterField_ || (!focusIn && event->type() != QEvent::FocusOut)) {
        return QWidget::eventFilter(watched, event);
    }
    // A window that is deactivated or shows a popup keeps its focus widget.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && presentation_) {
        presentation_->setIsFilterFocused(focusIn);
        perform(actions_.filterFocusChanged, focusIn);
    }
    return QWidget::eventFilter(watched, event);
}

QtFolderContentsLevelView::QtFolderContentsLevelView(platform::qt::QtWindowStack& stack, Executor& mainExecutor) {
    auto widget = std::make_unique<FolderContentsLevelWidget>(mainExecutor);
    widget_ = widget.get();
    panel_ = std::make_unique<platform::qt::Panel>(stack, std::move(widget));
}

void QtFolderContentsLevelView::setContent(std::shared_ptr<FolderContentsSession> session,
                                           std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                                           FolderContentsLevelActions actions) {
    widget_->setContent(std::move(session), std::move(presentation), isSortMenu, std::move(actions));
}

void QtFolderContentsLevelView::clearContent() {
    widget_->clearContent();
}

void QtFolderContentsLevelView::makeKey() {
    panel_->orderFront();
    widget_->window()->activateWindow();
    widget_->setFocus();
}

bool QtFolderContentsLevelView::isKey() const {
    return widget_->window()->isActiveWindow();
}

void QtFolderContentsLevelView::interpretFilterKeys(const std::vector<platform::InputEvent>& events) {
    widget_->interpretFilterKeys(events);
}

} // namespace zelmar::views
