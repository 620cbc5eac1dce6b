/*
 * Shows a bound list of bundle identifiers as rows with add and remove buttons, and writes changes
 * back to the binding. Choices from the open panel and drops meet in addBundleIdentifiers;
 * additions and removals are computed as edits by the list functions and go through write, which
 * stores them and refreshes the view. What is selected is held in selection_: showSelection copies
 * it to the rows and selectionChangedInList copies the user's changes back, with
 * isShowingSelection_ keeping the first from setting off the second. A change of the icons redraws
 * the rows without touching the stored list.
 */
#include "editor/lists/application_bundle_identifier_list_editor.h"

#include "editor/lists/application_bundle_urls.h"
#include "editor/widgets/symbol_icon.h"

#include "platform/qt/qt_image.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/text/utf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

constexpr double kRowIconSize = 28;
constexpr int kButtonSize = 23;

// Longer names and identifiers are cut in the rows (the stored entry stays whole).
constexpr std::size_t kShownTextBytes = 256;

// The size is passed along so that text with a null character in it is converted whole; rows keep
// their entry in this form, and it is compared with selection_ when read back.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An entry or file name comes from outside: a row shows it on its own line, with line breaks and
// other control characters spelled out, and cut when it is very long.
QString shownLine(const std::string& text) {
    return fromStd(printableExcerpt(text, kShownTextBytes));
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

// Comes without a parent: the bar's layout gives it one when it is added. The button shows only an
// icon, so the label serves as its accessible name.
QToolButton* makeBarButton(const QString& label, const QString& symbol) {
    auto* button = new QToolButton;
    button->setIcon(symbolIcon(symbol));
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

} // namespace

ApplicationBundleIdentifierListEditor::ApplicationBundleIdentifierListEditor(BundleIdentifierListBinding binding,
                                                                             BundleIdentifierSet builtIns,
                                                                             ApplicationListServices services,
                                                                             QWidget* parent,
                                                                             bool acceptsPaletteAppDrops)
    : QFrame(parent), binding_(std::move(binding)), builtIns_(std::move(builtIns)), services_(std::move(services)) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("applicationBundleIdentifierListEditor");
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(80);
    // Optional: without it watchIcons() returns at once and showRows takes icons from the
    // workspace.
    if (services_.makeIcons) {
        icons_ = services_.makeIcons();
    }
    watchIcons();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    list_ = new QListWidget;
    list_->setObjectName("applicationList");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(static_cast<int>(kRowIconSize), static_cast<int>(kRowIconSize)));
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { selectionChangedInList(); });
    layout->addWidget(list_, 1);

    // Over the list while it is empty; it takes no clicks, so drops and clicks reach the list.
    prompt_ = new QLabel(list_->viewport());
    prompt_->setObjectName("applicationListPrompt");
    prompt_->setAlignment(Qt::AlignCenter);
    prompt_->setWordWrap(true);
    prompt_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the viewport keeps the prompt filling the list's visible area as it is resized.
    auto* promptLayout = new QVBoxLayout(list_->viewport());
    promptLayout->addWidget(prompt_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    bar_ = new QWidget;
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    add_ = makeBarButton(tr("Add Application"), "plus");
    add_->setObjectName("addApplicationButton");
    connect(add_, &QToolButton::clicked, this, [this] { chooseApplications(); });
    remove_ = makeBarButton(tr("Remove Application"), "minus");
    remove_->setObjectName("removeApplicationButton");
    connect(remove_, &QToolButton::clicked, this, [this] { removeSelectedApplications(); });
    barLayout->addWidget(add_);
    barLayout->addWidget(remove_);
    barLayout->addStretch();
    layout->addWidget(bar_);

    // Made once the list exists, since it installs an event filter on it and looks at its
    // viewport. The callback below may hold a bare this, because the editor owns the destination
    // and resets it in its destructor.
    drops_ = std::make_unique<ApplicationBundleIdentifierDropDestination>(*list_, services_.drops, services_.bundles,
                                                                          services_.access);
    drops_->setAcceptsPaletteAppDrops(acceptsPaletteAppDrops);
    drops_->setAddBundleIdentifiers(
        [this](const std::vector<std::string>& identifiers) { return addBundleIdentifiers(identifiers); });
    // Comes last because it uses the list, the prompt, the remove button and the drop
    // destination's owner in their finished state.
    refresh();
}

ApplicationBundleIdentifierListEditor::~ApplicationBundleIdentifierListEditor() {
    // The watch ends first, so icon changes stop being followed before the icons are told that
    // they are off screen.
    iconWatch_ = {};
    if (icons_) {
        icons_->setOnScreen(false);
    }
    // Goes while the list is still alive: child widgets are deleted later, by the base class, and
    // the destination still has its event filter to remove.
    drops_.reset();
    if (chooser_) {
        chooser_->cancel();
    }
}

void ApplicationBundleIdentifierListEditor::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (icons_) {
        icons_->setOnScreen(true);
    }
}

void ApplicationBundleIdentifierListEditor::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (icons_) {
        icons_->setOnScreen(false);
    }
}

void ApplicationBundleIdentifierListEditor::watchIcons() {
    if (!icons_) {
        return;
    }
    // The change is announced before the new generation is stored: the rows are drawn after it.
    iconWatch_ = withObservationTracking([this] { (void)icons_->generation(); },
                                         [self = QPointer<ApplicationBundleIdentifierListEditor>(this)] {
                                             QMetaObject::invokeMethod(
                                                 self,
                                                 [self] {
                                                     if (self) {
                                                         // Calls showRows directly, because refresh() would
                                                         // see the same entries as in shownRows_ and skip the
                                                         // rows. The new rows start out unselected, so the
                                                         // selection is shown again after them.
                                                         self->showRows(self->displayedBundleIdentifiers());
                                                         self->showSelection();
                                                         self->watchIcons();
                                                     }
                                                 },
                                                 Qt::QueuedConnection);
                                         });
}

void ApplicationBundleIdentifierListEditor::setDisabledReason(std::optional<QString> reason) {
    if (reason == disabledReason_) {
        return;
    }
    // The reason is used in several places: on the editor itself, for the drops, and in refresh()
    // for the selection mode and the prompt, which shows it in place of the hint when the list is
    // empty.
    disabledReason_ = std::move(reason);
    ui::setDisabledReason(*this, disabledReason_);
    drops_->setEnabled(acceptsAdditions());
    refresh();
}

// Only the drops have to follow: nothing in refresh() reads isActive_, so the rows are left as
// they are.
void ApplicationBundleIdentifierListEditor::setActive(bool active) {
    isActive_ = active;
    drops_->setEnabled(acceptsAdditions());
}

std::vector<std::string> ApplicationBundleIdentifierListEditor::displayedBundleIdentifiers() const {
    // The namespace is spelled out because the plain name would find this member function and not
    // the free one.
    return editor::displayedBundleIdentifiers(binding_.get(), builtIns_);
}

void ApplicationBundleIdentifierListEditor::refresh() {
    const std::vector<std::string> displayed = displayedBundleIdentifiers();
    // Rows are rebuilt only when the entries differ, which spares looking up each name and icon
    // again. The steps after it run each time, since they also depend on the disabled reason.
    if (displayed != shownRows_) {
        // Entries gone from the list (removed here or elsewhere) are no longer selected.
        std::erase_if(selection_,
                      [&](const std::string& entry) { return std::ranges::find(displayed, entry) == displayed.end(); });
        showRows(displayed);
    }
    // While disabled the rows show no selection, but selection_ is kept, and showSelection()
    // brings it back once the reason is gone.
    list_->setSelectionMode(disabledReason_ ? QAbstractItemView::NoSelection : QAbstractItemView::ExtendedSelection);
    prompt_->setVisible(displayed.empty());
    prompt_->setText(disabledReason_ ? *disabledReason_
                                     : tr("Click the + button and select an app or drop an app here"));
    prompt_->setForegroundRole(disabledReason_ ? QPalette::PlaceholderText : QPalette::WindowText);
    showSelection();
    updateRemoveReason();
}

void ApplicationBundleIdentifierListEditor::showRows(const std::vector<std::string>& displayed) {
    shownRows_ = displayed;
    // Clearing the rows could otherwise report an empty selection, and selectionChangedInList
    // would overwrite selection_ with it. Callers have to call showSelection() afterwards to mark
    // the new rows.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const std::string& identifier : displayed) {
        const std::optional<Url> url =
            services_.workspace ? services_.workspace->urlForApplication(identifier) : std::nullopt;
        // Stands as the name when no URL is found or there is no metadata service; the row then
        // shows the identifier on both of its lines.
        QString name = shownLine(identifier);
        std::optional<Image> image;
        if (url) {
            const std::string path = url->path();
            if (services_.fileMetadata) {
                name = shownLine(services_.fileMetadata->displayName(path));
            }
            if (icons_) {
                image = icons_->iconForPath(path, kRowIconSize);
            } else if (services_.workspace) {
                image = services_.workspace->iconForFile(path);
            }
        } else if (services_.workspace) {
            // An application that is not installed shows the workspace's generic application icon.
            image = services_.workspace->iconForContentType(platform::ContentType::applicationBundle);
        }
        QIcon icon;
        // Any of the sources may leave no usable image; the row then gets an empty icon and is
        // still listed.
        if (image && image->isValid()) {
            icon = QIcon(QPixmap::fromImage(platform::qt::toQImage(*image)));
        }
        // Exact spelling is enough here: a displayed built-in keeps the spelling it has in
        // builtIns_, and a user entry differing only in letter case has been dropped in its
        // favour.
        if (builtIns_.contains(identifier)) {
            name += tr(" (built-in)");
        }
        auto* item = new QListWidgetItem(icon, name + "\n" + shownLine(identifier), list_);
        // The visible text may be cut or have characters spelled out, so the whole identifier is
        // kept beside it; selection is read from this value and never from the text.
        item->setData(Qt::UserRole, fromStd(identifier));
    }
    keepFocusBridges(displayed);
}

void ApplicationBundleIdentifierListEditor::keepFocusBridges(const std::vector<std::string>& displayed) {
    if (!services_.mainExecutor) {
        return;
    }
    // Bridges are kept by entry and not by row, so rebuilding the rows for new icons leaves the
    // bridges of the remaining entries in place.
    std::erase_if(focusBridges_, [&](const auto& entry) {
        if (std::ranges::find(displayed, entry.first) != displayed.end()) {
            return false;
        }
        // The viewport is the parent and would delete the bridge only along with itself, so one
        // whose entry has gone is deleted here, before its place in the map is erased.
        delete entry.second;
        return true;
    });
    for (const std::string& identifier : displayed) {
        if (!focusBridges_.contains(identifier)) {
            auto* bridge = new ApplicationBundleIdentifierListFocusBridge(*services_.mainExecutor, list_->viewport());
            // A child given to a parent that is already visible stays hidden until it is shown
            // explicitly.
            bridge->show();
            focusBridges_.emplace(identifier, bridge);
        }
    }
}

ApplicationBundleIdentifierListFocusBridge*
ApplicationBundleIdentifierListEditor::focusBridge(const std::string& entry) const {
    const auto found = focusBridges_.find(entry);
    // Null for an entry that is not displayed, and for every entry when there is no main executor,
    // since no bridges are made then.
    return found == focusBridges_.end() ? nullptr : found->second;
}

void ApplicationBundleIdentifierListEditor::requestFocusForSelection() {
    // All bridges are told, not just those of selected entries, so that one whose entry was
    // deselected withdraws its request.
    for (const auto& [identifier, bridge] : focusBridges_) {
        bridge->setRequestsFocus(!disabledReason_ && selection_.contains(identifier));
    }
}

void ApplicationBundleIdentifierListEditor::showSelection() {
    // Marking a row makes the list report a change at once. With A and C in selection_, the report
    // after A is marked would replace it with A alone, and C would then be left unmarked; the flag
    // makes selectionChangedInList ignore these reports.
    isShowingSelection_ = true;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        item->setSelected(!disabledReason_ && selection_.contains(toStd(item->data(Qt::UserRole).toString())));
    }
    isShowingSelection_ = false;
    requestFocusForSelection();
}

void ApplicationBundleIdentifierListEditor::selectionChangedInList() {
    if (isShowingSelection_) {
        return;
    }
    // Collected anew from all selected rows, so entries the user deselected drop out without being
    // tracked one by one.
    BundleIdentifierSet selected;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        selected.insert(toStd(item->data(Qt::UserRole).toString()));
    }
    selection_ = std::move(selected);
    requestFocusForSelection();
    updateRemoveReason();
}

void ApplicationBundleIdentifierListEditor::setSelection(BundleIdentifierSet selection) {
    selection_ = std::move(selection);
    showSelection();
    updateRemoveReason();
}

void ApplicationBundleIdentifierListEditor::updateRemoveReason() {
    // Reads the stored list afresh, so it has to run after each change of the list or of the
    // selection. No reason is left once something selected can be removed.
    const std::optional<BundleIdentifierRemoveReason> why = removeReason(binding_.get(), builtIns_, selection_);
    std::optional<QString> reason;
    if (why == BundleIdentifierRemoveReason::nothingSelected) {
        reason = tr("Select an application to remove");
    } else if (why == BundleIdentifierRemoveReason::onlyBuiltInsSelected) {
        reason = tr("Built-in applications cannot be removed from this list");
    }
    ui::setDisabledReason(*remove_, reason);
}

void ApplicationBundleIdentifierListEditor::write(const BundleIdentifierListEdit& edit) {
    // Stored first, because refresh() reads the list back from the binding: the rows show what the
    // binding holds afterwards.
    binding_.set(edit.bundleIdentifiers);
    // Put in place before refresh(), so that rebuilt rows are marked from the new selection. An
    // edit without one leaves selection_ as it is, apart from entries that refresh() finds gone.
    if (edit.selection) {
        selection_ = *edit.selection;
    }
    refresh();
    if (edit.selection) {
        setSelection(*edit.selection);
    }
}

bool ApplicationBundleIdentifierListEditor::addBundleIdentifiers(const std::vector<std::string>& identifiers) {
    if (!acceptsAdditions()) {
        return false;
    }
    const BundleIdentifierListEdit edit = addingBundleIdentifiers(binding_.get(), builtIns_, identifiers);
    write(edit);
    // True as soon as one non-empty identifier was given, even one already listed: the drop then
    // counts as taken and its existing row is selected.
    return edit.selection.has_value();
}

void ApplicationBundleIdentifierListEditor::removeSelectedApplications() {
    if (disabledReason_) {
        return;
    }
    // A selection with nothing removable is no error: the edit then removes nothing and the
    // normalized list is written.
    write(removingSelectedBundleIdentifiers(binding_.get(), builtIns_, selection_));
}

void ApplicationBundleIdentifierListEditor::chooseApplications() {
    // isImporting_ is true while a panel is open, so a second click does not open another one.
    if (disabledReason_ || isImporting_ || !services_.filePanels) {
        return;
    }
    platform::OpenPanelOptions options;
    // An application bundle is a directory on disk, so directories are allowed and plain files are
    // not; the content type narrows the choice to applications.
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = true;
    options.allowedContentTypes = {std::string(platform::ContentType::applicationBundle)};
    // The answer may come after the editor has been deleted; the pointer is null then and the
    // answer is dropped.
    QPointer<ApplicationBundleIdentifierListEditor> self(this);
    auto begun = services_.filePanels->beginOpenPanel(options, [self](platform::FilePanelResult result) {
        if (!self) {
            return;
        }
        // Cleared before the response is looked at, so a cancelled panel frees the add button too;
        // otherwise chooseApplications() would go on returning early.
        self->isImporting_ = false;
        self->chooser_.reset();
        if (result.response != platform::kModalResponseOK || !self->services_.bundles) {
            return;
        }
        // addBundleIdentifiers asks acceptsAdditions() at this moment, so what counts is the
        // editor's state when the panel answers, not when it was opened.
        self->addBundleIdentifiers(
            applicationBundleIdentifiers(result.urls, *self->services_.bundles, self->services_.access));
    });
    if (!begun) {
        return;
    }
    // Set only once the panel has begun, so a failed start leaves the add button usable. The
    // handle is kept so that the destructor can cancel a panel still open.
    isImporting_ = true;
    chooser_ = std::move(*begun);
}

} // namespace zelmar::editor
