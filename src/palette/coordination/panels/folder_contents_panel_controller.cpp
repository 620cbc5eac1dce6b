/*
 * Runs the popup as a stack of levels, where index 0 is the root and each further level hangs off
 * the one before it. show() builds and loads the root, then presents it on whichever comes first:
 * its first rows, the end of its load, or a delay. Clicks, keys and hover reach the same few
 * methods, which look the level up in the stack, change the stack or the level's folder, and place
 * the windows again. View callbacks and load tasks can outlast a level, so they check that it is
 * still in the stack before they use it.
 */
#include "palette/coordination/panels/folder_contents_panel_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <algorithm>
#include <utility>

namespace zelmar {

// The constructor is private, so make_shared cannot reach it. The object has to live in a
// shared_ptr, because the callbacks take weak_from_this().
std::shared_ptr<FolderContentsPanelController> FolderContentsPanelController::create(Services services) {
    return std::shared_ptr<FolderContentsPanelController>(new FolderContentsPanelController(std::move(services)));
}

FolderContentsPanelController::~FolderContentsPanelController() {
    close();
}

// MARK: Showing and closing

void FolderContentsPanelController::show(const std::shared_ptr<FolderContentsSession>& session,
                                         FolderContentsStyle style, platform::OwnWindow& parent, PaletteEdge edge,
                                         const Rect& anchor, const Rect& visibleFrame, double listMaxHeightPercent) {
    // Compares session objects, not folders, and uses the root session rather than the shown one.
    // A root that has navigated into a subfolder therefore still counts as reused and stays in
    // that subfolder.
    const bool reused = !levels_.empty() && levels_.front()->navigation.rootSession() == session;
    if (!reused) {
        close();
    }
    // Set after close(), which resets parent_ to null.
    parent_ = &parent;
    placement_.setAnchor(edge, anchor, visibleFrame, listMaxHeightPercent);
    if (!reused) {
        levels_.push(makeLevel(session, style, false));
        startLoading(*levels_.front());
    }
    Level& root = *levels_.front();
    root.presentation()->setStyle(style);
    root.view->window().setLevel(parent.level());
    root.view->window().setCollectionBehavior(parent.collectionBehavior());
    updatePlacement();
    installEventMonitors();
    // A reused root that is not visible yet is still waiting for its first presentation. The rows
    // observer and the delay from the earlier call stay armed and will show it, so nothing is
    // restarted here.
    if (reused) {
        if (root.view->window().isVisible()) {
            presentRootLevel(false);
        }
        return;
    }
    if (services_.activateApplication) {
        services_.activateApplication();
    }
    // A session that has loaded before has content to show at once; the load started above then
    // refreshes it behind the visible window.
    if (session->hasLoaded()) {
        presentRootLevel(true);
        return;
    }
    // The first closure reads rawEntries only so that the observation follows it, and holds the
    // session weakly so that waiting does not keep it alive. The second may capture this because
    // close(), which the destructor also runs, cancels firstRows_.
    firstRows_ = observe(
        *services_.mainExecutor,
        [weak = std::weak_ptr(session)] {
            if (const auto watched = weak.lock()) {
                (void)watched->rawEntries();
            }
        },
        [this] { presentOnFirstRows(); });
    // The fallback for slow folders. With the default 500 ms, rows that arrive after 200 ms show
    // the popup at 200 ms, while a folder that needs 2 s shows its loading state at 500 ms.
    firstPresentation_.schedule(
        [weak = weak_from_this()] {
            if (const std::shared_ptr<FolderContentsPanelController> self = weak.lock()) {
                self->updatePlacement();
                self->presentRootLevel(true);
            }
        },
        [] { Loggers::windows.debug("Canceled pending folder loading presentation"); });
}

void FolderContentsPanelController::presentRootLevel(bool makeKey) {
    if (levels_.empty() || !parent_) {
        return;
    }
    platform::OwnWindow& root = levels_.front()->view->window();
    parent_->addChildWindow(root, platform::WindowOrdering::above);
    if (makeKey) {
        levels_.makeKey(0);
    } else {
        // A reused popup comes forward without becoming key, so the keyboard stays where it was.
        root.orderFront();
    }
}

// Stops the pending presentation and hover before the levels go, so neither can act on a closed
// popup. parent_ is cleared only after levels_.close() has used it. This does not call onDismiss,
// and it also runs with no levels open, from show() and the destructor.
void FolderContentsPanelController::close() {
    firstPresentation_.cancel();
    firstRows_.cancel();
    hover_.cancel();
    monitors_.remove();
    levels_.close(0, parent_);
    parent_ = nullptr;
    levels_.setActive(0);
}

void FolderContentsPanelController::dismiss() {
    if (levels_.empty()) {
        return;
    }
    // Closing first means onDismiss runs when the popup is already gone, so the handler can call
    // show() again. The empty check above keeps a second dismissal from reporting twice.
    close();
    if (onDismiss) {
        onDismiss();
    }
}

// Called from the constructor's initializer list, before filter_ and hover_ exist. The closures
// may therefore only be stored at that point, not run. They capture this directly because keys_,
// which receives them, is a member of this controller.
FolderContentsInputRouting::Commands FolderContentsPanelController::keyCommands() {
    FolderContentsInputRouting::Commands commands;
    commands.dismiss = [this] { dismiss(); };
    commands.cancelHover = [this] { hover_.cancel(); };
    commands.dismissFilter = [this](Level& level) { filter_.dismiss(level); };
    commands.beginFiltering = [this](const platform::InputEvent& event, Level& level) { filter_.begin(event, level); };
    commands.openEntry = [this](Level& level, const std::optional<FolderContentsEntry>& entry, bool commandHeld) {
        openEntry(level, entry, commandHeld);
    };
    commands.openFolderLevel = [this](const FolderContentsEntry& entry, Level& level) {
        openFolderLevel(entry, level, true);
    };
    commands.navigateInto = [this](const FolderContentsEntry& entry, Level& level) {
        navigateInto(entry, level, true);
    };
    commands.goBack = [this](Level& level) { goBack(level, true); };
    commands.openSortMenu = [this](Level& level) { openSortMenu(level, true); };
    commands.chooseSortOption = [this](const FolderContentsSortOption& option, Level& menu) {
        selectSortOption(option, menu);
    };
    commands.closeLevels = [this](std::size_t from) { levels_.close(from, parent_); };
    // False without a parent or a handler, so such a click counts as not taken by the palette.
    commands.parentTakesMouseDown = [this](const platform::InputEvent& event) {
        return parent_ && event.windowNumber == parent_->windowNumber() && onParentMouseDown &&
               onParentMouseDown(event);
    };
    return commands;
}

FolderContentsFilterInput::Commands FolderContentsPanelController::filterCommands() {
    FolderContentsFilterInput::Commands commands;
    commands.resultsChanged = [this](Level& level) { filterResultsChanged(level); };
    commands.closeLevels = [this](std::size_t from) { levels_.close(from, parent_); };
    commands.updatePlacement = [this] { updatePlacement(); };
    return commands;
}

FolderContentsHoverIntent::Commands FolderContentsPanelController::hoverCommands() {
    FolderContentsHoverIntent::Commands commands;
    // Hover passes false for activates: the level appears, but the active level and the selection
    // stay where they are until a key or click moves them.
    commands.openFolderLevel = [this](const FolderContentsEntry& entry, Level& level) {
        openFolderLevel(entry, level, false);
    };
    commands.openSortMenu = [this](Level& level) { openSortMenu(level, false); };
    commands.closeLevels = [this](std::size_t from) { levels_.close(from, parent_); };
    return commands;
}

// MARK: Levels

std::unique_ptr<FolderContentsPanelController::Level>
FolderContentsPanelController::makeLevel(std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style,
                                         bool isSortMenu) {
    auto level = std::make_unique<Level>(std::move(session), style, isSortMenu, services_.makeLevelView());
    // The raw pointer can outlive its level, so it is looked up in levels_ before its members are
    // read. With a visible, focused filter the first cancel only dismisses the filter, and the
    // next one dismisses the popup.
    level->view->onCancel = [weak = weak_from_this(), raw = level.get()] {
        const auto self = weak.lock();
        if (!self || !self->levels_.indexOf(*raw)) {
            return;
        }
        if (raw->session()->isSearchVisible() && raw->presentation()->isFilterFocused()) {
            self->filter_.dismiss(*raw);
        } else {
            self->dismiss();
        }
    };
    configureView(*level);
    return level;
}

// Has to run again whenever the level changes folder, since the view was given the previous
// session and presentation.
void FolderContentsPanelController::configureView(Level& level) {
    level.view->setContent(level.session(), level.presentation(), level.isSortMenu, actionsFor(level));
}

// Actions that concern one level go through onLevel and do nothing once that level has closed.
// contentsChanged, keyDown and filterCaseSensitivityChanged concern the whole popup, so they check
// only that the controller is alive.
FolderContentsLevelActions FolderContentsPanelController::actionsFor(Level& level) {
    const std::weak_ptr<FolderContentsPanelController> weak = weak_from_this();
    Level* raw = &level;
    // Runs `body` while the controller lives and the level is still one of its levels.
    const auto onLevel = [weak, raw](auto body) {
        return [weak, raw, body](auto&&... arguments) {
            const auto self = weak.lock();
            if (self && self->levels_.indexOf(*raw)) {
                body(*self, *raw, std::forward<decltype(arguments)>(arguments)...);
            }
        };
    };
    FolderContentsLevelActions actions;
    actions.open =
        onLevel([](FolderContentsPanelController& self, Level& level, const std::optional<FolderContentsEntry>& entry) {
            // The modifier is read when the action runs. Without a pointerInput service, Command
            // counts as not held.
            const bool command = self.services_.pointerInput && self.services_.pointerInput->modifierFlags().contains(
                                                                    platform::ModifierFlags::command);
            self.openEntry(level, entry, command);
        });
    actions.hover =
        onLevel([](FolderContentsPanelController& self, Level& level, const std::optional<FolderContentsEntry>& entry,
                   bool isOver) { self.hover_.entry(entry, level, isOver); });
    actions.disclose = onLevel([](FolderContentsPanelController& self, Level& level, const FolderContentsEntry& entry) {
        self.openFolderLevel(entry, level, true);
    });
    actions.entryFrame = onLevel([](FolderContentsPanelController& self, Level& level, const Url& url,
                                    const Rect& frame) { self.recordRowFrame(level, url, frame); });
    actions.retry = onLevel([](FolderContentsPanelController& self, Level& level) { self.startLoading(level); });
    actions.contentsChanged = [weak] {
        if (const auto self = weak.lock()) {
            self->updatePlacement();
        }
    };
    actions.back = onLevel([](FolderContentsPanelController& self, Level& level) { self.goBack(level, false); });
    actions.sortMenu =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.openSortMenu(level, true); });
    actions.sortHover = onLevel(
        [](FolderContentsPanelController& self, Level& level, bool isOver) { self.hover_.sortRow(level, isOver); });
    actions.sortMenuFrame = onLevel([](FolderContentsPanelController& self, Level& level, const Rect& frame) {
        self.recordSortMenuFrame(level, frame);
    });
    actions.itemCommand = onLevel(
        [](FolderContentsPanelController& self, Level& level, FolderContentsItemCommand command, const Url& url) {
            // Only a successful open dismisses the popup here; other item commands leave it
            // showing. openEntry differs, as it also dismisses after a successful reveal.
            if (level.session()->perform(command, url) && command == FolderContentsItemCommand::open) {
                self.dismiss();
            }
        });
    actions.filterChanged =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.filterResultsChanged(level); });
    actions.filterFocusChanged = onLevel([](FolderContentsPanelController& self, Level& level, bool isFocused) {
        self.hover_.filterFocusChanged(isFocused, level);
    });
    actions.filterDismiss =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.filter_.dismiss(level); });
    actions.filterEditorReady =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.filter_.editorReady(level); });
    actions.keyDown = [weak](const platform::InputEvent& event) {
        const auto self = weak.lock();
        // Returns false while a menu tracks, so the key counts as not consumed.
        return self && !self->monitors_.isMenuTracking() && self->handleKeyDown(event);
    };
    actions.filterCaseSensitivityChanged = [weak](bool caseSensitive) {
        if (const auto self = weak.lock()) {
            self->applyFilterCaseSensitivity(caseSensitive);
            if (self->onFilterCaseSensitivityChanged) {
                self->onFilterCaseSensitivityChanged(caseSensitive);
            }
        }
    };
    actions.selectSortOption =
        onLevel([](FolderContentsPanelController& self, Level& level, const FolderContentsSortOption& option) {
            self.selectSortOption(option, level);
        });
    actions.sortOptionHover =
        onLevel([](FolderContentsPanelController& self, Level& level, const FolderContentsSortOption& option,
                   bool isOver) { self.hover_.sortOption(option, level, isOver); });
    return actions;
}

// Replaces a load that is still running, so a level has at most one current load task.
void FolderContentsPanelController::startLoading(Level& level) {
    if (level.loadTask) {
        level.loadTask->cancel();
    }
    level.loadTask = spawn(*services_.mainExecutor, load(weak_from_this(), &level, level.session()));
}

// Takes the controller weakly so that a suspended load does not keep it alive, and the session
// strongly so that the session lasts until the load returns.
Task<void> FolderContentsPanelController::load(std::weak_ptr<FolderContentsPanelController> weak, Level* level,
                                               std::shared_ptr<FolderContentsSession> session) {
    co_await FolderContentsSession::load(session);
    const std::shared_ptr<FolderContentsPanelController> self = weak.lock();
    // Anything may have changed during the await. The stack lookup must come before
    // level->session(), since the level may be gone. The session comparison catches navigation: if
    // the level moved from folder A to B while A loaded, the end of A's load is ignored.
    if (!self || currentTaskIsCancelled() || !self->levels_.indexOf(*level) || level->session() != session) {
        co_return;
    }
    level->loadTask.reset();
    // The flag is cleared as it is read, so a later reload does not move the selection back to the
    // first row.
    if (std::exchange(level->selectsFirstAfterLoading, false)) {
        self->selectFirstRow(*level);
    }
    self->updatePlacement();
    // Ends the root's wait even when the load brought no rows, a case presentOnFirstRows() skips.
    if (level == self->levels_.front().get()) {
        self->presentWaitingRootLevel();
    }
}

void FolderContentsPanelController::presentOnFirstRows() {
    if (!levels_.empty() && !levels_.front()->session()->rawEntries().empty()) {
        presentWaitingRootLevel();
    }
}

void FolderContentsPanelController::presentWaitingRootLevel() {
    firstRows_.cancel();
    // Once the delay has fired or been canceled this does nothing, so a load that ends after the
    // window appeared does not present it or make it key again. Placement runs first so that the
    // window appears at its final size.
    if (firstPresentation_.isWaiting()) {
        firstPresentation_.cancel();
        updatePlacement();
        presentRootLevel(true);
    }
}

void FolderContentsPanelController::openFolderLevel(const FolderContentsEntry& entry, Level& from, bool activates) {
    hover_.cancel();
    const std::optional<std::size_t> index = levels_.indexOf(from);
    if (!entry.isDirectory || !index) {
        return;
    }
    const std::size_t next = *index + 1;
    // The folder is already open beside this level, often because hover opened it. It keeps its
    // rows and deeper levels, and a click or key only activates it.
    if (next < levels_.size() && !levels_[next]->isSortMenu && levels_[next]->session()->url() == entry.url) {
        if (activates) {
            activateNestedLevel(next);
        }
        return;
    }
    // A level has at most one nested level, so everything deeper goes first. With levels 0, 1 and
    // 2 open, opening from level 0 closes 1 and 2, and the new level becomes 1. If no child
    // session can be made, the old levels stay closed.
    levels_.close(next, parent_);
    std::shared_ptr<FolderContentsSession> child = from.session()->makeChildSession(entry);
    if (!child) {
        return;
    }
    std::unique_ptr<Level> level = makeLevel(std::move(child), FolderContentsStyle::list, false);
    // Without footer actions, openSortMenu() returns early for this level.
    level->presentation()->setShowsFooterActions(false);
    level->presentation()->setArrowEdge(std::nullopt);
    attachNestedLevel(from, std::move(level));
    startLoading(*levels_[next]);
    if (activates) {
        activateNestedLevel(next);
    }
}

void FolderContentsPanelController::attachNestedLevel(Level& parent, std::unique_ptr<Level> level) {
    // The reference stays valid after level is moved into the stack, because the move transfers
    // the pointer and not the Level itself.
    platform::OwnWindow& window = level->view->window();
    window.setLevel(parent.view->window().level());
    window.setCollectionBehavior(parent.view->window().collectionBehavior());
    parent.view->window().addChildWindow(window, platform::WindowOrdering::above);
    // The level must be in the stack before the layout, which places only the stack's levels, and
    // the layout comes before orderFront so that the window appears in its place.
    levels_.push(std::move(level));
    layoutNestedLevels();
    window.orderFront();
}

void FolderContentsPanelController::activateNestedLevel(std::size_t index) {
    levels_.setActive(index);
    levels_.makeKey(index);
    selectFirstRow(*levels_[index]);
}

void FolderContentsPanelController::openSortMenu(Level& level, bool activates) {
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (level.isSortMenu || !level.presentation()->showsFooterActions() || !index) {
        return;
    }
    hover_.cancel();
    // Moves the highlight from the file rows to the sort row, so that only one of them is
    // selected.
    level.presentation()->setSelectedURL(std::nullopt);
    level.presentation()->setIsSortMenuSelected(true);
    const std::size_t next = *index + 1;
    if (next < levels_.size() && levels_[next]->isSortMenu) {
        if (activates) {
            activateNestedLevel(next);
        }
        return;
    }
    levels_.close(next, parent_);
    // The menu shares the level's session, so a choice made in the menu changes the sort state of
    // the level it belongs to.
    std::unique_ptr<Level> menu = makeLevel(level.session(), FolderContentsStyle::list, true);
    menu->presentation()->setArrowEdge(std::nullopt);
    attachNestedLevel(level, std::move(menu));
    if (activates) {
        activateNestedLevel(next);
    }
}

// Reverse flips the direction and keeps the field; a field choice keeps the direction. With
// isReversed true, choosing another field sorts by that field, still reversed. An option that is
// not reverse must have its field set, as it is dereferenced.
void FolderContentsPanelController::selectSortOption(const FolderContentsSortOption& option, Level& menu) {
    FolderContentsSortSettings settings = menu.session()->sortState().settings();
    if (option.isReverse()) {
        settings.isReversed = !settings.isReversed;
    } else {
        settings.field = *option.field;
    }
    menu.session()->sortState().setSettings(settings);
    const std::optional<std::size_t> index = levels_.indexOf(menu);
    // Index 0 has no level before it, and subtracting 1 from it would wrap around. A menu at index
    // 2 closes and hands the keyboard back to level 1.
    if (!index || *index == 0) {
        return;
    }
    levels_.close(*index, parent_);
    levels_.setActive(*index - 1);
    levels_.makeKey(levels_.active());
}

void FolderContentsPanelController::openEntry(Level& level, const std::optional<FolderContentsEntry>& entry,
                                              bool commandHeld) {
    hover_.cancel();
    // Only a plain open of a folder in the icon style stays in the popup. With Command held the
    // folder is revealed instead, and in the list style it is opened like any other item.
    if (entry && entry->isDirectory && level.presentation()->style() == FolderContentsStyle::icons && !commandHeld) {
        navigateInto(*entry, level, false);
        return;
    }
    // No entry means the level's own folder.
    const Url url = entry ? entry->url : level.session()->url();
    const FolderContentsItemCommand command =
        commandHeld ? FolderContentsItemCommand::revealInFinder : FolderContentsItemCommand::open;
    if (level.session()->perform(command, url)) {
        dismiss();
    }
}

// Returns false with nothing changed when enter() refuses, as it does outside the icon style.
// Otherwise enter() has already swapped the session and presentation, so the view is configured
// again before the new folder loads.
bool FolderContentsPanelController::navigateInto(const FolderContentsEntry& entry, Level& level, bool selectsDefault) {
    if (!level.navigation.enter(entry)) {
        return false;
    }
    hover_.cancel();
    level.forgetFolder();
    configureView(level);
    startLoading(level);
    if (selectsDefault) {
        selectFirstRow(level);
    }
    updatePlacement();
    if (const std::optional<std::size_t> index = levels_.indexOf(level)) {
        levels_.makeKey(*index);
    }
    return true;
}

bool FolderContentsPanelController::goBack(Level& level, bool preservesSelection) {
    if (!level.navigation.goBack(preservesSelection)) {
        return false;
    }
    hover_.cancel();
    level.forgetFolder();
    // Keeps the reload below from replacing the parent's restored selection with its first row.
    level.selectsFirstAfterLoading = false;
    configureView(level);
    // enter() canceled the parent's loading when it was left, so the load starts again here.
    startLoading(level);
    updatePlacement();
    if (const std::optional<std::size_t> index = levels_.indexOf(level)) {
        levels_.makeKey(*index);
    }
    return true;
}

void FolderContentsPanelController::filterResultsChanged(Level& level) {
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!index || level.isSortMenu) {
        return;
    }
    hover_.cancel();
    level.selectsFirstAfterLoading = false;
    // The selected row may no longer match the filter, so the selection starts over.
    level.presentation()->setSelectedURL(std::nullopt);
    level.presentation()->setIsSortMenuSelected(false);
    const FolderContentsSearchResult& visible = level.session()->refreshSearchResult();
    level.keepRowFrames(visible);
    const std::size_t next = *index + 1;
    // A nested level stays open only while its folder is among the visible results. If the filter
    // hides that folder's row, there is nothing left to place the level beside. An open sort menu
    // closes on every filter change.
    if (next < levels_.size() && (levels_[next]->isSortMenu || !visible.indexOf(levels_[next]->session()->url()))) {
        levels_.close(next, parent_);
    }
    updatePlacement();
}

void FolderContentsPanelController::applyFilterCaseSensitivity(bool caseSensitive) {
    filter_.applyCaseSensitivity(caseSensitive);
}

// MARK: Sizing and placement

void FolderContentsPanelController::updatePlacement() {
    placement_.place(levels_.levels(), measureName);
}

void FolderContentsPanelController::layoutNestedLevels() {
    placement_.placeNested(levels_.levels(), measureName);
}

void FolderContentsPanelController::recordRowFrame(Level& level, const Url& url, const Rect& frame) {
    level.rowFrames.insert_or_assign(url, frame);
    // Nested levels sit beside rows, so a row that moves has to move them too. With the root alone
    // there is nothing to place again.
    if (levels_.size() > 1) {
        layoutNestedLevels();
    }
}

void FolderContentsPanelController::recordSortMenuFrame(Level& level, const Rect& frame) {
    level.sortMenuFrame = frame;
    if (levels_.size() > 1) {
        layoutNestedLevels();
    }
}

// MARK: Input

void FolderContentsPanelController::installEventMonitors() {
    const std::weak_ptr<FolderContentsPanelController> weak = weak_from_this();
    FolderContentsEventMonitors::Handlers handlers;
    handlers.localEvent = [weak](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
        const auto self = weak.lock();
        // Returning the event lets it continue to its window, which is also what happens once the
        // controller is gone.
        return self ? self->handleLocalEvent(event) : std::optional(event);
    };
    handlers.globalMouseDown = [weak] {
        if (const auto self = weak.lock()) {
            self->handleGlobalMouseDown();
        }
    };
    handlers.menuTracking = [weak](bool isTracking) {
        if (const auto self = weak.lock()) {
            self->setMenuTracking(isTracking);
        }
    };
    handlers.didResignActive = [weak] {
        if (const auto self = weak.lock()) {
            self->applicationDidResignActive();
        }
    };
    monitors_.install(handlers);
}

void FolderContentsPanelController::applicationDidResignActive() {
    dismiss();
}

void FolderContentsPanelController::setMenuTracking(bool isTracking) {
    monitors_.noteMenuTracking(isTracking);
    // A pending hover must not open or close levels while the user is in a menu.
    if (isTracking) {
        hover_.cancel();
    }
}

std::optional<platform::InputEvent> FolderContentsPanelController::handleLocalEvent(const platform::InputEvent& event) {
    // The waiting state is passed along because the levels already exist before the root window is
    // shown.
    return keys_.routeLocalEvent(event, monitors_.isMenuTracking(), firstPresentation_.isWaiting());
}

void FolderContentsPanelController::handleGlobalMouseDown() {
    if (!monitors_.isMenuTracking() && !levels_.empty()) {
        dismiss();
    }
}

bool FolderContentsPanelController::handleKeyDown(const platform::InputEvent& event) {
    return keys_.handleKeyDown(event, firstPresentation_.isWaiting());
}

void FolderContentsPanelController::selectRow(std::int64_t row, Level& level) {
    level.selectRow(row);
}

std::optional<std::int64_t> FolderContentsPanelController::selectedRowIndex(const Level& level) {
    return level.selectedRowIndex();
}

void FolderContentsPanelController::selectFirstRow(Level& level) {
    level.selectFirstRow();
}

} // namespace zelmar
