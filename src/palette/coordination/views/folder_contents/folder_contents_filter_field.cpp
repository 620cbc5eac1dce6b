#include "palette/coordination/views/folder_contents/folder_contents_filter_field.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

#include "ui/drawing/rounded_rectangle.h"

#include <algorithm>

namespace zelmar::views {

namespace {

constexpr std::uint16_t kDeleteKeyCode = 51;
constexpr int kGlass = 14;
constexpr int kToggleWidth = 25;
constexpr int kClearWidth = 15;
constexpr int kSidePadding = 8;
constexpr int kEditorPadding = 5;

// A window that is deactivated or shows a popup keeps its focus widget: no editing ends or begins.
bool changesEditing(const QFocusEvent* event) {
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

// MARK: Native field

FolderContentsNativeFilterField::FolderContentsNativeFilterField(Executor& mainExecutor, QWidget* parent)
    : QLineEdit(parent), mainExecutor_(mainExecutor) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = this->font();
    font.setPointSizeF(13);
    setFont(font);
    setPlaceholderText(folderContentsText("Filter"));
    setAccessibleName(folderContentsText("Filter folder contents"));
    setStyleSheet(QStringLiteral("background: transparent; color: white;"));
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { reportText(); });
}

void FolderContentsNativeFilterField::apply(const std::string& query, bool requestsFocus, Callbacks callbacks) {
    callbacks_ = std::move(callbacks);
    const QString text = QString::fromStdString(query);
    if (this->text() != text) {
        // Replaces an input method's composition too; the caret goes after the last character.
        setText(text);
        setCursorPosition(static_cast<int>(text.size()));
    }
    requestsFocus_ = requestsFocus;
    scheduleFocusUpdate();
}

void FolderContentsNativeFilterField::dismantle() {
    callbacks_ = {};
}

void FolderContentsNativeFilterField::interpret(const std::vector<platform::InputEvent>& events) {
    const QSignalBlocker blocker(this);
    for (const platform::InputEvent& event : events) {
        if (event.keyCode == kDeleteKeyCode) {
            backspace();
        } else {
            const bool option = event.modifierFlags.contains(platform::ModifierFlags::option);
            insert(QString::fromStdString(event.characters.empty() && option ? event.charactersIgnoringModifiers
                                                                             : event.characters));
        }
    }
    reportText();
}

void FolderContentsNativeFilterField::reportText() {
    callBack(callbacks_.onQueryChanged, text().toStdString());
}

void FolderContentsNativeFilterField::scheduleFocusUpdate() {
    if (!window()->isVisible() || hasScheduledFocusUpdate_ || hasFocus() == requestsFocus_) {
        return;
    }
    hasScheduledFocusUpdate_ = true;
    mainExecutor_.post([field = QPointer<FolderContentsNativeFilterField>(this)] {
        if (field) {
            field->runFocusUpdate();
        }
    });
}

void FolderContentsNativeFilterField::runFocusUpdate() {
    hasScheduledFocusUpdate_ = false;
    if (!window()->isVisible()) {
        return;
    }
    if (requestsFocus_) {
        if (hasFocus()) {
            return;
        }
        placesCaretAtEnd_ = true;
        window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
        if (!hasFocus() && window()->focusWidget() != this) {
            placesCaretAtEnd_ = false;
            Loggers::windows.error("Could not focus the folder contents filter field");
            return;
        }
        announce();
        return;
    }
    if (!hasFocus()) {
        return;
    }
    clearFocus();
    if (hasFocus()) {
        Loggers::windows.error("Could not release focus from the folder contents filter field");
    }
}

void FolderContentsNativeFilterField::announce() {
    if (placesCaretAtEnd_) {
        end(false);
        placesCaretAtEnd_ = false;
    }
    if (std::exchange(hasAnnouncedEditor_, true)) {
        return;
    }
    callBack(callbacks_.onFocusChanged, true);
    callBack(callbacks_.onEditorReady);
}

void FolderContentsNativeFilterField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (changesEditing(event)) {
        announce();
    }
}

void FolderContentsNativeFilterField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!changesEditing(event)) {
        return;
    }
    // The end of editing: a later focus update does not take the keyboard back unasked.
    hasAnnouncedEditor_ = false;
    requestsFocus_ = false;
    reportText();
    callBack(callbacks_.onFocusChanged, false);
}

void FolderContentsNativeFilterField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        callBack(callbacks_.onDismiss);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Consumed: editing goes on and no default button hears it.
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void FolderContentsNativeFilterField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    scheduleFocusUpdate();
}

// MARK: Filter field

FolderContentsFilterField::FolderContentsFilterField(Executor& mainExecutor,
                                                     std::shared_ptr<FolderContentsSession> session,
                                                     std::shared_ptr<FolderContentsPresentation> presentation,
                                                     const FolderContentsLevelActions& actions, QWidget* parent)
    : FolderContentsLevelBar(std::move(session), std::move(presentation), actions, kHeight, parent) {
    field_ = new FolderContentsNativeFilterField(mainExecutor, this);
    caseToggle_ = makeFolderContentsButton(this);
    caseToggle_->setText(folderContentsText("Aa"));
    caseToggle_->setToolTip(folderContentsText("Toggle case sensitivity"));
    QObject::connect(caseToggle_, &QToolButton::clicked, this, [this] {
        const bool caseSensitive = !this->session().isSearchCaseSensitive();
        this->session().setIsSearchCaseSensitive(caseSensitive);
        callBack(this->actions().filterCaseSensitivityChanged, caseSensitive);
    });
    clear_ = makeFolderContentsButton(this);
    clear_->setAccessibleName(folderContentsText("Clear filter"));
    QObject::connect(clear_, &QToolButton::clicked, this, [this] { this->session().setSearchQuery(""); });
    follow(mainExecutor, [this] {
        (void)this->session().searchQuery();
        (void)this->session().isSearchCaseSensitive();
        (void)this->presentation().isFilterFocused();
        (void)this->presentation().style();
        (void)this->presentation().contentSize();
    });
}

FolderContentsFilterField::~FolderContentsFilterField() {
    field_->dismantle();
}

double FolderContentsFilterField::cornerRadius(FolderContentsStyle style, const Size& contentSize) {
    if (style == FolderContentsStyle::icons) {
        return 8;
    }
    return std::max(0.0, std::min(16.0, contentSize.height / 2) - 1);
}

void FolderContentsFilterField::refresh() {
    FolderContentsNativeFilterField::Callbacks callbacks;
    callbacks.onQueryChanged = [session = sharedSession()](const std::string& query) {
        session->setSearchQuery(query);
    };
    // The focus the field really has goes back into the presentation, and always to the level.
    callbacks.onFocusChanged = [this](bool focused) {
        presentation().setIsFilterFocused(focused);
        callBack(actions().filterFocusChanged, focused);
    };
    callbacks.onDismiss = [this] { callBack(actions().filterDismiss); };
    callbacks.onEditorReady = [this] { callBack(actions().filterEditorReady); };
    field_->apply(session().searchQuery(), presentation().isFilterFocused(), std::move(callbacks));
    const bool caseSensitive = session().isSearchCaseSensitive();
    QFont font = caseToggle_->font();
    font.setBold(caseSensitive);
    caseToggle_->setFont(font);
    caseToggle_->setStyleSheet(caseSensitive ? QStringLiteral("color: %1;").arg(folderContentsAccent(*this).name())
                                             : QStringLiteral("color: rgba(255, 255, 255, 140);"));
    caseToggle_->setAccessibleName(folderContentsText(caseSensitive ? "Case sensitive" : "Case insensitive"));
    caseToggle_->setAccessibleDescription(folderContentsText(caseSensitive ? "On" : "Off"));
    clear_->setVisible(!session().searchQuery().empty());
    layoutParts();
    update();
}

void FolderContentsFilterField::layoutParts() {
    const int right = width() - kSidePadding - (clear_->isHidden() ? 0 : kClearWidth) - kToggleWidth;
    const int left = kSidePadding + kGlass + kEditorPadding;
    field_->setGeometry(left, 0, std::max(0, right - kEditorPadding - left), kHeight);
    caseToggle_->setGeometry(right, 0, kToggleWidth, kHeight);
    clear_->setGeometry(right + kToggleWidth, 0, kClearWidth, kHeight);
}

void FolderContentsFilterField::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void FolderContentsFilterField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = cornerRadius(presentation().style(), presentation().contentSize());
    const QPainterPath shape =
        ui::roundedRectanglePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ui::CornerRadii::uniform(radius));
    // The popup is dark: the field's fill is clear, its outline gray.
    painter.setPen(QPen(QColor(128, 128, 128, 128), 1));
    painter.drawPath(shape);
    paintFolderContentsSymbol(painter, QRectF(kSidePadding, (kHeight - kGlass) / 2.0, kGlass, kGlass),
                              QStringLiteral("magnifyingglass"), folder_contents_colors::secondary,
                              ui::SymbolRendering::hierarchical);
    if (!clear_->isHidden()) {
        const QRectF button = QRectF(clear_->geometry()).adjusted(1, 6, -1, -6);
        paintFolderContentsSymbol(painter, QRectF(button.center().x() - 6.5, button.center().y() - 6.5, 13, 13),
                                  QStringLiteral("xmark.circle.fill"), folder_contents_colors::secondary,
                                  ui::SymbolRendering::hierarchical);
    }
}

} // namespace zelmar::views
