/*
 * Turns the session's title and sort settings and the presentation's parent title into a menu
 * button and an optional back button. The constructor makes the lasting widgets, and refresh()
 * rewrites their content from the current state, so it can run any number of times. A menu choice
 * writes to the sort state and leaves the menu alone; check marks come from the next rebuild.
 */
#include "palette/coordination/views/folder_contents/folder_contents_header_view.h"

#include "palette/coordination/views/folder_contents/folder_contents_drawing.h"

#include "foundation/observation/observe.h"

#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace zelmar::views {

namespace {

// Room for the back button on the left (8 + 28 = 36, then a gap of 6), taken on the right as well
// so that the menu button stays centred.
constexpr int kMenuInset = 42;
constexpr int kBackInset = 8;
constexpr int kBackSize = 28;

// Draws at two pixels per point: size 15 gives a 30 by 30 pixel image still painted in 15 point
// coordinates. The fill is needed because a new QImage holds undefined pixels.
QIcon symbolIcon(const QString& name, int size) {
    QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintFolderContentsSymbol(painter, QRectF(0, 0, size, size), name, folder_contents_colors::primary);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

FolderContentsHeaderView::FolderContentsHeaderView(Executor& mainExecutor,
                                                   std::shared_ptr<FolderContentsSession> session,
                                                   std::shared_ptr<FolderContentsPresentation> presentation,
                                                   const FolderContentsLevelActions& actions, QWidget* parent)
    : FolderContentsLevelBar(std::move(session), std::move(presentation), actions, kHeight, parent) {
    menuButton_ = makeFolderContentsButton(this);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    QFont headline = menuButton_->font();
    headline.setBold(true);
    menuButton_->setFont(headline);
    menuButton_->setAccessibleDescription(QStringLiteral("Sort this folder's contents or open it in Finder."));
    menu_ = new QMenu(menuButton_);
    menuButton_->setMenu(menu_);
    // refresh() uses menuButton_ and menu_ without a null check, so both exist before following
    // starts. The function discards what it reads; the reads themselves are its purpose.
    follow(mainExecutor, [this] {
        (void)this->session().sortState().settings();
        (void)this->presentation().parentFolderTitle();
    });
}

QToolButton* FolderContentsHeaderView::backButton() const {
    // isHidden() tells the button's own state, so the button counts as present even while its
    // window is not on screen.
    return back_ && !back_->isHidden() ? back_ : nullptr;
}

void FolderContentsHeaderView::refresh() {
    const QString title = QString::fromStdString(session().title());
    menuButton_->setText(title);
    menuButton_->setAccessibleName(title);
    rebuildMenu();
    const std::optional<std::string>& parent = presentation().parentFolderTitle();
    // Made once, at the first parent title, and afterwards only shown or hidden, so its click is
    // connected a single time.
    if (parent && !back_) {
        back_ = makeFolderContentsButton(this);
        back_->setIcon(symbolIcon(QStringLiteral("chevron.left"), 15));
        QObject::connect(back_, &QToolButton::clicked, this, [this] { callBack(actions().back); });
    }
    if (back_) {
        back_->setVisible(parent.has_value());
        const QString text = folderContentsText("Back to ") + QString::fromStdString(parent.value_or(""));
        back_->setAccessibleName(text);
        back_->setToolTip(text);
    }
    // A new back button has no geometry yet, and the menu button's natural height may have
    // changed. The handler ignores its event, so null will do.
    resizeEvent(nullptr);
}

void FolderContentsHeaderView::rebuildMenu() {
    menu_->clear();
    QMenu* sortBy = menu_->addMenu(folderContentsText("Sort By"));
    const FolderContentsSortSettings settings = session().sortState().settings();
    for (const FolderContentsSortOption& option : FolderContentsSortOption::allCases()) {
        if (option.isReverse()) {
            sortBy->addSeparator();
        }
        QAction* toggle = sortBy->addAction(folderContentsSortOptionTitle(option));
        toggle->setCheckable(true);
        // Two toggles can be on together: the current field and the reverse option. The field is
        // read only for options that are not the reverse one.
        toggle->setChecked(option.isReverse() ? settings.isReversed : settings.field == *option.field);
        QObject::connect(toggle, &QAction::triggered, this, [this, option] { choose(option); });
    }
    QObject::connect(menu_->addAction(folderContentsText("Open in Finder")), &QAction::triggered, this,
                     [this] { callBack(actions().open, std::nullopt); });
}

void FolderContentsHeaderView::choose(const FolderContentsSortOption& option) {
    // The toggle's own state is not used: choosing the current field changes nothing.
    FolderContentsSortSettings settings = session().sortState().settings();
    if (option.isReverse()) {
        settings.isReversed = !settings.isReversed;
    } else {
        settings.field = *option.field;
    }
    session().sortState().setSettings(settings);
}

void FolderContentsHeaderView::resizeEvent(QResizeEvent*) {
    const int natural = menuButton_->sizeHint().height();
    // With a natural height of 22 the button sits at y = 6; a width of 200 leaves it 116, and
    // widths below 84 leave it 0 instead of a negative value.
    menuButton_->setGeometry(kMenuInset, (kHeight - natural) / 2, std::max(0, width() - 2 * kMenuInset), natural);
    if (back_) {
        back_->setGeometry(kBackInset, (kHeight - kBackSize) / 2, kBackSize, kBackSize);
    }
}

} // namespace zelmar::views
