/*
 * Hosts one level of the popup in a borderless window: either a folder view or the sort menu,
 * never both. Content enters through setContent, which first clears what was there, then keeps the
 * presentation and actions for its own use and hands them on to the new view. Typed text goes from
 * keyPressEvent to the keyDown action, while text for the filter comes in through
 * interpretFilterKeys. rows() collects the visible targets from whichever view is present.
 * QtFolderContentsLevelView wraps the widget in a panel and forwards to it.
 */
#include "palette/coordination/views/folder_contents_level_widget.h"

#include "palette/coordination/views/bubble_painting.h"
#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"
#include "palette/coordination/views/folder_contents/folder_contents_filter_field.h"
#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_sort_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_view.h"
#include "platform/qt/qt_color.h"

#include "platform/qt/input/qt_input_bridge.h"
#include "platform/qt/qt_modifier_flags.h"

#include <QKeyEvent>
#include <QPainter>

#include <utility>

namespace zelmar::views {

FolderContentsLevelWidget::FolderContentsLevelWidget(Executor& mainExecutor,
                                                     std::shared_ptr<FolderContentsIconCache> iconCache,
                                                     bool reduceTransparency, std::optional<Color> accent)
    : mainExecutor_(mainExecutor), iconCache_(std::move(iconCache)), reduceTransparency_(reduceTransparency) {
    if (accent) {
        setFolderContentsAccent(*this, platform::qt::toQColor(*accent));
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
}

FolderContentsLevelWidget::~FolderContentsLevelWidget() {
    // Leaves no content view for Qt to delete together with the widget: one that is still
    // delivering an event is detached and deleted later.
    clearContent();
}

void FolderContentsLevelWidget::setContent(std::shared_ptr<FolderContentsSession> session,
                                           std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                                           FolderContentsLevelActions actions) {
    clearContent();
    // Copies, since the parameters are moved into the new view below while painting, placing and
    // key handling here still need them.
    presentation_ = presentation;
    actions_ = actions;
    if (isSortMenu) {
        FolderContentsSortView::Callbacks callbacks;
        callbacks.onSelect = std::move(actions.selectSortOption);
        callbacks.onHover = std::move(actions.sortOptionHover);
        sortView_ = new FolderContentsSortView(mainExecutor_, std::move(session), std::move(presentation),
                                               std::move(callbacks), this);
    } else {
        folderView_ = new FolderContentsView(mainExecutor_, std::move(session), std::move(presentation), iconCache_,
                                             std::move(actions), reduceTransparency_, this);
    }
    // Placed by hand before it is shown, because Qt holds back resize events for hidden widgets
    // and the pieces would have no proper frames yet.
    placeContent();
    (sortView_ ? static_cast<QWidget*>(sortView_) : folderView_)->show();
    update();
}

void FolderContentsLevelWidget::clearContent() {
    // A view being replaced may be delivering the event that replaced it.
    for (QWidget* view : {static_cast<QWidget*>(std::exchange(folderView_, nullptr)),
                          static_cast<QWidget*>(std::exchange(sortView_, nullptr))}) {
        if (view) {
            view->hide();
            // Once detached, the view is no longer deleted along with this widget; the deferred
            // deletion is what ends it.
            view->setParent(nullptr);
            view->deleteLater();
        }
    }
    presentation_.reset();
    actions_ = {};
    update();
}

void FolderContentsLevelWidget::interpretFilterKeys(const std::vector<platform::InputEvent>& events) {
    // Events are dropped while the sort menu, or a folder without a filter field, is shown.
    if (folderView_ && folderView_->filterField()) {
        folderView_->filterField()->field()->interpret(events);
    }
}

QRectF FolderContentsLevelWidget::bodyRect() const {
    return bubbleBody(QRectF(rect()), presentation_ ? presentation_->arrowEdge() : std::nullopt);
}

void FolderContentsLevelWidget::placeContent() {
    // The folder view gets the whole widget because it paints the bubble itself. The sort view
    // gets only the body, and paintEvent here draws the bubble around it.
    if (folderView_) {
        folderView_->setGeometry(rect());
        folderView_->layoutPieces();
    }
    if (sortView_) {
        sortView_->setGeometry(bodyRect().toRect());
    }
}

void FolderContentsLevelWidget::resizeEvent(QResizeEvent*) {
    placeContent();
}

std::vector<FolderContentsLevelWidget::Row> FolderContentsLevelWidget::rows() const {
    std::vector<Row> rows;
    // Frames come in the coordinates of the view that drew them and leave in this widget's: a row
    // at (5, 28) in a view placed at (4, 80) becomes (9, 108). The empty first field of the rows
    // passed in is the frame filled here.
    const auto add = [this, &rows](QWidget* view, const QRectF& frame, Row row) {
        row.frame = QRectF(view->mapTo(this, QPoint(0, 0)) + frame.topLeft(), frame.size());
        row.view = view;
        rows.push_back(std::move(row));
    };
    if (sortView_) {
        for (const FolderContentsSortView::Row& each : sortView_->rows()) {
            add(sortView_, each.frame, {{}, std::nullopt, Row::Kind::sortOption, each.option});
        }
        return rows;
    }
    if (!folderView_) {
        return rows;
    }
    if (FolderContentsRowsView* list = folderView_->rowsView()) {
        for (const FolderContentsRowsView::Row& each : list->visibleRows()) {
            // A row that carries no entry is reported as the one that opens the folder.
            const FolderContentsEntry* entry = each.row.entry();
            add(list, each.frame,
                {{},
                 entry ? std::optional(*entry) : std::nullopt,
                 entry ? Row::Kind::entry : Row::Kind::openFolder,
                 std::nullopt});
        }
    }
    QWidget* footer = folderView_->listFooter();
    // Without rows the footer sits inside the status view. Its type then tells the list's two
    // targets from the icon footer's single button, and a missing footer matches neither cast.
    if (!footer && folderView_->statusView()) {
        footer = folderView_->statusView()->footer();
    }
    if (auto* list = dynamic_cast<FolderContentsListFooter*>(footer)) {
        add(list, list->sortByFrame(), {{}, std::nullopt, Row::Kind::sortBy, std::nullopt});
        add(list, list->openInFinderFrame(), {{}, std::nullopt, Row::Kind::openFolder, std::nullopt});
    } else if (auto* icons = dynamic_cast<FolderContentsIconsFooter*>(footer)) {
        add(icons, icons->buttonFrame(), {{}, std::nullopt, Row::Kind::openFolder, std::nullopt});
    }
    return rows;
}

void FolderContentsLevelWidget::paintEvent(QPaintEvent*) {
    if (sortView_ && presentation_) {
        QPainter painter(this);
        paintFolderContentsBubble(painter, QRectF(rect()), *presentation_, reduceTransparency_);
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
    // A copy keeps the function alive while it runs: a handler that replaces or clears the content
    // also resets actions_.
    const std::function<bool(const platform::InputEvent&)> keyDown = actions_.keyDown;
    if (!keyDown(key)) {
        QWidget::keyPressEvent(event);
    }
}

QtFolderContentsLevelView::QtFolderContentsLevelView(platform::qt::QtWindowStack& stack, Executor& mainExecutor,
                                                     std::shared_ptr<FolderContentsIconCache> iconCache,
                                                     bool reduceTransparency, std::optional<Color> accent) {
    auto widget =
        std::make_unique<FolderContentsLevelWidget>(mainExecutor, std::move(iconCache), reduceTransparency, accent);
    // Taken before the pointer is moved into the panel, which owns the widget from then on;
    // widget_ only borrows it.
    widget_ = widget.get();
    // A level takes the keyboard when it is made key (its filter field is typed into), so unlike
    // the other borderless panels it accepts focus; showing it alone does not take the keyboard.
    widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_ = std::make_unique<platform::qt::Panel>(stack, std::move(widget), platform::qt::PanelStyle::keepsOwnFlags);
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
    // The window has to be on screen before it can be activated. Focus goes to the level widget
    // itself and not to the filter field, so typed keys arrive in keyPressEvent.
    panel_->orderFront();
    widget_->window()->activateWindow();
    widget_->setFocus();
}

bool QtFolderContentsLevelView::isKey() const {
    // Asks about the window, so the answer does not depend on which child has the focus.
    return widget_->window()->isActiveWindow();
}

void QtFolderContentsLevelView::interpretFilterKeys(const std::vector<platform::InputEvent>& events) {
    widget_->interpretFilterKeys(events);
}

} // namespace zelmar::views
