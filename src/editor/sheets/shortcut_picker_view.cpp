#include "editor/sheets/shortcut_picker_view.h"

#include "editor/widgets/menu_picker.h"
#include "editor/widgets/symbol_icon.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

constexpr int kRowIconSize = 32;

using Alive = std::weak_ptr<ShortcutPickerView*>;

QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Task<void> saveChoice(Alive view, Task<bool> select) {
    bool saved = false;
    try {
        saved = co_await std::move(select);
    } catch (const CancellationError&) {
        co_return;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const std::shared_ptr<ShortcutPickerView*> alive = view.lock()) {
        (*alive)->didSave(saved);
    }
}

Task<void> loadArtwork(Alive view, std::vector<std::string> shortcutIDs,
                       std::function<Task<std::optional<Bytes>>(std::string)> load) {
    for (std::string& shortcutID : shortcutIDs) {
        std::optional<Bytes> data;
        try {
            Task<std::optional<Bytes>> loading = load(shortcutID);
            data = co_await std::move(loading);
        } catch (const CancellationError&) {
            co_return;
        }
        if (currentTaskIsCancelled()) {
            co_return;
        }
        const std::shared_ptr<ShortcutPickerView*> alive = view.lock();
        if (!alive) {
            co_return;
        }
        if (data) {
            (*alive)->showArtwork(shortcutID, *data);
        }
    }
}

} // namespace

ShortcutPickerView::ShortcutPickerView(bool isReplacing, ShortcutPickerActions actions, Executor& mainExecutor,
                                       QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)), mainExecutor_(mainExecutor),
      picker_(std::make_unique<ShortcutPickerModel>()), alive_(std::make_shared<ShortcutPickerView*>(this)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("shortcutPicker");
    setWindowModality(Qt::WindowModal);
    setFixedSize(480, 460);
    setProperty("preventsApplicationTerminationWhenModal", false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    title_ = new QLabel(isReplacing ? tr("Choose Another Shortcut") : tr("Add Shortcut"));
    QFont headline = title_->font();
    headline.setBold(true);
    title_->setFont(headline);
    layout->addWidget(title_);

    auto* filters = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setObjectName("shortcutSearch");
    search_->setPlaceholderText(tr("Search Shortcuts"));
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        picker_->setSearchText(text.toStdString());
        refreshRows();
    });
    filters->addWidget(search_, 1);
    folder_ = new MenuPicker(tr("Folder"));
    folder_->setObjectName("shortcutFolder");
    folder_->setMaximumWidth(180);
    folder_->onChoice = [this](const QVariant& value) {
        picker_->setSelectedFolder(value.isNull() ? std::nullopt : std::optional(value.toString().toStdString()));
        refreshRows();
    };
    filters->addWidget(folder_);
    layout->addLayout(filters);

    list_ = new QListWidget;
    list_->setObjectName("shortcutList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(kRowIconSize, kRowIconSize));
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (isShowingRows_) {
            return;
        }
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        picker_->setSelectedID(selected.isEmpty()
                                   ? std::nullopt
                                   : std::optional(selected.front()->data(Qt::UserRole).toString().toStdString()));
        refreshState();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        const auto& matches = picker_->matchingShortcuts();
        if (const auto found = std::ranges::find(matches, id, &ShortcutReference::id); found != matches.end()) {
            choose(*found);
        }
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadVisibleArtwork(); });
    overlay_ = new QLabel(list_->viewport());
    overlay_->setObjectName("shortcutListOverlay");
    overlay_->setAlignment(Qt::AlignCenter);
    overlay_->setWordWrap(true);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overlayLayout = new QVBoxLayout(list_->viewport());
    overlayLayout->addWidget(overlay_);
    layout->addWidget(list_, 1);

    error_ = new QLabel;
    error_->setObjectName("shortcutLibraryError");
    error_->setWordWrap(true);
    error_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(error_);
    saveFailure_ = new QLabel(tr("This palette item is no longer available. Close this sheet and try again."));
    saveFailure_->setObjectName("shortcutSaveFailure");
    saveFailure_->setWordWrap(true);
    saveFailure_->setStyleSheet("color: red;");
    saveFailure_->hide();
    layout->addWidget(saveFailure_);

    auto* buttons = new QHBoxLayout;
    refresh_ = new QPushButton(tr("Refresh"));
    refresh_->setObjectName("refreshShortcuts");
    refresh_->setAutoDefault(false);
    connect(refresh_, &QPushButton::clicked, this, [this] {
        if (actions_.refresh) {
            actions_.refresh();
        }
    });
    buttons->addWidget(refresh_);
    reloading_ = new QProgressBar;
    reloading_->setRange(0, 0);
    reloading_->setMaximumWidth(60);
    reloading_->setTextVisible(false);
    buttons->addWidget(reloading_);
    buttons->addStretch();
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName("cancelShortcut");
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    confirm_ = new QPushButton(isReplacing ? tr("Choose Shortcut") : tr("Add Shortcut"));
    confirm_->setObjectName("confirmShortcut");
    confirm_->setDefault(true);
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);

    // Closing ends the save and the artwork loading; whatever the presenter did stays done.
    connect(this, &QDialog::finished, this, [this] {
        saveTask_.cancel();
        artworkTask_.cancel();
    });
    refreshRows();
}

ShortcutPickerView::~ShortcutPickerView() {
    alive_.reset();
    saveTask_.cancel();
    artworkTask_.cancel();
}

void ShortcutPickerView::setInputs(ShortcutPickerInputs inputs) {
    const bool shortcutsChanged = inputs.shortcuts != inputs_.shortcuts;
    const bool revisionChanged = inputs.artworkRevision != inputs_.artworkRevision;
    inputs_ = std::move(inputs);
    if (shortcutsChanged) {
        picker_->update(inputs_.shortcuts);
        refreshRows();
        return;
    }
    if (revisionChanged) {
        shownRows_.clear();
        refreshRows();
        return;
    }
    refreshState();
}

void ShortcutPickerView::refreshRows() {
    folder_->clearChoices();
    folder_->addChoice(tr("All Folders"), QVariant());
    for (const std::string& name : picker_->folderNames()) {
        folder_->addChoice(fromStd(name), fromStd(name));
    }
    folder_->setCurrentValue(picker_->selectedFolder() ? QVariant(fromStd(*picker_->selectedFolder())) : QVariant());

    std::vector<std::string> rows;
    for (const ShortcutReference& shortcut : picker_->matchingShortcuts()) {
        rows.push_back(shortcut.id);
    }
    if (rows != shownRows_) {
        shownRows_ = rows;
        isShowingRows_ = true;
        list_->clear();
        for (const ShortcutReference& shortcut : picker_->matchingShortcuts()) {
            QString text = fromStd(shortcut.name);
            if (shortcut.folderName) {
                text += "\n" + fromStd(*shortcut.folderName);
            }
            auto* item = new QListWidgetItem(symbolIcon("square.stack.3d.up.fill", kRowIconSize), text, list_);
            item->setData(Qt::UserRole, fromStd(shortcut.id));
        }
        isShowingRows_ = false;
        loadVisibleArtwork();
    }
    isShowingRows_ = true;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        item->setSelected(picker_->selectedID() &&
                          item->data(Qt::UserRole).toString() == fromStd(*picker_->selectedID()));
    }
    isShowingRows_ = false;
    refreshState();
}

void ShortcutPickerView::refreshState() {
    const bool noLibrary = inputs_.shortcuts.empty();
    const bool noMatches = picker_->matchingShortcuts().empty();
    QString overlay;
    if (inputs_.isLoading && noLibrary) {
        overlay = tr("Loading Shortcuts\u2026");
    } else if (!inputs_.isLoading && noMatches) {
        overlay = inputs_.errorMessage
                      ? tr("Shortcuts Unavailable") + "\n" + tr("Try refreshing the library.")
                      : tr("No Shortcuts") + "\n" + tr("Create shortcuts in the Shortcuts app, or try another search.");
    }
    overlay_->setText(overlay);
    overlay_->setVisible(!overlay.isEmpty());
    error_->setText(inputs_.errorMessage ? fromStd(*inputs_.errorMessage) : QString());
    error_->setVisible(inputs_.errorMessage.has_value());
    saveFailure_->setVisible(saveFailed_);
    reloading_->setVisible(inputs_.isLoading && !noLibrary);

    std::optional<QString> busy;
    if (inputs_.isLoading) {
        busy = tr("The shortcut library is loading");
    } else if (isSelecting()) {
        busy = tr("The selected shortcut is being saved");
    }
    ui::setDisabledReason(*refresh_, busy);
    ui::setDisabledReason(*confirm_, busy                           ? busy
                                     : !picker_->selectedShortcut() ? std::optional(tr("Select a shortcut first"))
                                                                    : std::nullopt);
}

void ShortcutPickerView::confirm() {
    if (const std::optional<ShortcutReference> selected = picker_->selectedShortcut()) {
        choose(*selected);
    }
}

void ShortcutPickerView::choose(const ShortcutReference& shortcut) {
    if (inputs_.isLoading || isSelecting() || !actions_.select) {
        return;
    }
    pendingSelection_ = shortcut;
    refreshState();
    saveTask_.start(mainExecutor_, saveChoice(alive_, actions_.select(shortcut)), TaskPriority::userInitiated);
}

void ShortcutPickerView::didSave(bool saved) {
    pendingSelection_.reset();
    if (saved) {
        accept();
        return;
    }
    saveFailed_ = true;
    refreshState();
}

void ShortcutPickerView::loadVisibleArtwork() {
    if (!actions_.loadIcon || list_->count() == 0) {
        artworkTask_.cancel();
        return;
    }
    // Only the rows on screen load their artwork, so a large library stays cheap.
    const QRect visible = list_->viewport()->rect();
    std::vector<std::string> shortcutIDs;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const QRect frame = list_->visualItemRect(item);
        if (frame.intersects(visible) || (visible.isEmpty() && row < 16)) {
            shortcutIDs.push_back(item->data(Qt::UserRole).toString().toStdString());
        } else if (frame.top() > visible.bottom() && !visible.isEmpty()) {
            break;
        }
    }
    artworkTask_.start(mainExecutor_, loadArtwork(alive_, std::move(shortcutIDs), actions_.loadIcon),
                       TaskPriority::userInitiated);
}

void ShortcutPickerView::showArtwork(const std::string& shortcutID, const Bytes& data) {
    QImage image;
    if (!image.loadFromData(data.data(), static_cast<int>(data.size()))) {
        Loggers::items.error("Could not decode picker artwork for shortcut %{public}s", shortcutID);
        return;
    }
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::UserRole).toString() == fromStd(shortcutID)) {
            item->setIcon(QIcon(QPixmap::fromImage(image)));
            return;
        }
    }
}

void ShortcutPickerView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zelmar::editor
