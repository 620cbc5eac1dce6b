#include "palette/coordination/panels/folder_contents_panel_controller.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zelmar {

namespace {

using platform::EventType;

using Key = platform::KeyCode;

} // namespace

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
    const bool reused = !levels_.empty() && levels_.front()->navigation.rootSession() == session;
    if (!reused) {
        close();
    }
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
    if (reused) {
        if (root.view->window().isVisible()) {
            presentRootLevel(false);
        }
        return;
    }
    if (services_.activateApplication) {
        services_.activateApplication();
    }
    if (session->hasLoaded()) {
        presentRootLevel(true);
        return;
    }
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
        root.orderFront();
    }
}

void FolderContentsPanelController::close() {
    firstPresentation_.cancel();
    cancelHover();
    monitors_.remove();
    levels_.close(0, parent_);
    parent_ = nullptr;
    levels_.setActive(0);
}

void FolderContentsPanelController::dismiss() {
    if (levels_.empty()) {
        return;
    }
    close();
    if (onDismiss) {
        onDismiss();
    }
}

// MARK: Levels

std::unique_ptr<FolderContentsPanelController::Level>
FolderContentsPanelController::makeLevel(std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style,
                                         bool isSortMenu) {
    auto level = std::make_unique<Level>(std::move(session), style, isSortMenu, services_.makeLevelView());
    level->view->onCancel = [weak = weak_from_this(), raw = level.get()] {
        const auto self = weak.lock();
        if (!self || !self->levels_.indexOf(*raw)) {
            return;
        }
        if (raw->session()->isSearchVisible() && raw->presentation()->isFilterFocused()) {
            self->dismissFilter(*raw);
        } else {
            self->dismiss();
        }
    };
    configureView(*level);
    return level;
}

void FolderContentsPanelController::configureView(Level& level) {
    level.view->setContent(level.session(), level.presentation(), level.isSortMenu, actionsFor(level));
}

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
            const bool command = self.services_.pointerInput && self.services_.pointerInput->modifierFlags().contains(
                                                                    platform::ModifierFlags::command);
            self.openEntry(level, entry, command);
        });
    actions.hover =
        onLevel([](FolderContentsPanelController& self, Level& level, const std::optional<FolderContentsEntry>& entry,
                   bool isOver) { self.hoverEntry(entry, level, isOver); });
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
        [](FolderContentsPanelController& self, Level& level, bool isOver) { self.hoverSortRow(level, isOver); });
    actions.sortMenuFrame = onLevel([](FolderContentsPanelController& self, Level& level, const Rect& frame) {
        self.recordSortMenuFrame(level, frame);
    });
    actions.itemCommand = onLevel(
        [](FolderContentsPanelController& self, Level& level, FolderContentsItemCommand command, const Url& url) {
            if (level.session()->perform(command, url) && command == FolderContentsItemCommand::open) {
                self.dismiss();
            }
        });
    actions.filterChanged =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.filterResultsChanged(level); });
    actions.filterFocusChanged = onLevel([](FolderContentsPanelController& self, Level& level, bool isFocused) {
        self.filterFocusChanged(isFocused, level);
    });
    actions.filterDismiss =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.dismissFilter(level); });
    actions.filterEditorReady =
        onLevel([](FolderContentsPanelController& self, Level& level) { self.filterEditorReady(level); });
    actions.keyDown = [weak](const platform::InputEvent& event) {
        const auto self = weak.lock();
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
                   bool isOver) { self.hoverSortOption(option, level, isOver); });
    return actions;
}

void FolderContentsPanelController::startLoading(Level& level) {
    if (level.loadTask) {
        level.loadTask->cancel();
    }
    level.loadTask = spawn(*services_.mainExecutor, load(weak_from_this(), &level, level.session()));
}

Task<void> FolderContentsPanelController::load(std::weak_ptr<FolderContentsPanelController> weak, Level* level,
                                               std::shared_ptr<FolderContentsSession> session) {
    co_await FolderContentsSession::load(session);
    const std::shared_ptr<FolderContentsPanelController> self = weak.lock();
    if (!self || currentTaskIsCancelled() || !self->levels_.indexOf(*level) || level->session() != session) {
        co_return;
    }
    level->loadTask.reset();
    if (std::exchange(level->selectsFirstAfterLoading, false)) {
        self->selectFirstRow(*level);
    }
    self->updatePlacement();
    if (level == self->levels_.front().get() && self->firstPresentation_.isWaiting()) {
        self->firstPresentation_.cancel();
        self->updatePlacement();
        self->presentRootLevel(true);
    }
}

void FolderContentsPanelController::openFolderLevel(const FolderContentsEntry& entry, Level& from, bool activates) {
    cancelHover();
    const std::optional<std::size_t> index = levels_.indexOf(from);
    if (!entry.isDirectory || !index) {
        return;
    }
    const std::size_t next = *index + 1;
    if (next < levels_.size() && !levels_[next]->isSortMenu && levels_[next]->session()->url() == entry.url) {
        if (activates) {
            activateNestedLevel(next);
        }
        return;
    }
    levels_.close(next, parent_);
    std::shared_ptr<FolderContentsSession> child = from.session()->makeChildSession(entry);
    if (!child) {
        return;
    }
    std::unique_ptr<Level> level = makeLevel(std::move(child), FolderContentsStyle::list, false);
    level->presentation()->setShowsFooterActions(false);
    level->presentation()->setArrowEdge(std::nullopt);
    attachNestedLevel(from, std::move(level));
    startLoading(*levels_[next]);
    if (activates) {
        activateNestedLevel(next);
    }
}

void FolderContentsPanelController::attachNestedLevel(Level& parent, std::unique_ptr<Level> level) {
    platform::OwnWindow& window = level->view->window();
    window.setLevel(parent.view->window().level());
    window.setCollectionBehavior(parent.view->window().collectionBehavior());
    parent.view->window().addChildWindow(window, platform::WindowOrdering::above);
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
    cancelHover();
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
    std::unique_ptr<Level> menu = makeLevel(level.session(), FolderContentsStyle::list, true);
    menu->presentation()->setArrowEdge(std::nullopt);
    attachNestedLevel(level, std::move(menu));
    if (activates) {
        activateNestedLevel(next);
    }
}

void FolderContentsPanelController::selectSortOption(const FolderContentsSortOption& option, Level& menu) {
    FolderContentsSortSettings settings = menu.session()->sortState().settings();
    if (option.isReverse()) {
        settings.isReversed = !settings.isReversed;
    } else {
        settings.field = *option.field;
    }
    menu.session()->sortState().setSettings(settings);
    const std::optional<std::size_t> index = levels_.indexOf(menu);
    if (!index || *index == 0) {
        return;
    }
    levels_.close(*index, parent_);
    levels_.setActive(*index - 1);
    levels_.makeKey(levels_.active());
}

void FolderContentsPanelController::openEntry(Level& level, const std::optional<FolderContentsEntry>& entry,
                                              bool commandHeld) {
    cancelHover();
    if (entry && entry->isDirectory && level.presentation()->style() == FolderContentsStyle::icons && !commandHeld) {
        navigateInto(*entry, level, false);
        return;
    }
    const Url url = entry ? entry->url : level.session()->url();
    const FolderContentsItemCommand command =
        commandHeld ? FolderContentsItemCommand::revealInFinder : FolderContentsItemCommand::open;
    if (level.session()->perform(command, url)) {
        dismiss();
    }
}

bool FolderContentsPanelController::navigateInto(const FolderContentsEntry& entry, Level& level, bool selectsDefault) {
    if (!level.navigation.enter(entry)) {
        return false;
    }
    cancelHover();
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
    cancelHover();
    level.forgetFolder();
    level.selectsFirstAfterLoading = false;
    configureView(level);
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
    cancelHover();
    level.selectsFirstAfterLoading = false;
    level.presentation()->setSelectedURL(std::nullopt);
    level.presentation()->setIsSortMenuSelected(false);
    std::set<std::string> visible;
    for (const FolderContentsEntry& entry : level.session()->refreshSearchResult().entries) {
        visible.insert(entry.url.path());
    }
    level.keepRowFrames(visible);
    const std::size_t next = *index + 1;
    if (next < levels_.size() &&
        (levels_[next]->isSortMenu || !visible.contains(levels_[next]->session()->url().path()))) {
        levels_.close(next, parent_);
    }
    updatePlacement();
}

void FolderContentsPanelController::dismissFilter(Level& level) {
    level.pendingFilterEvents.clear();
    focusList(level);
    level.session()->setSearchQuery("");
    level.session()->setIsSearchVisible(false);
    filterResultsChanged(level);
}

void FolderContentsPanelController::focusList(Level& level) {
    // The view gives the keyboard back to the list when the filter loses its focus.
    level.presentation()->setIsFilterFocused(false);
}

void FolderContentsPanelController::beginFiltering(const platform::InputEvent& event, Level& level) {
    if (const std::optional<std::size_t> index = levels_.indexOf(level)) {
        levels_.makeKey(*index);
    }
    level.pendingFilterEvents.push_back(event);
    level.session()->setIsSearchVisible(true);
    level.presentation()->setIsFilterFocused(true);
    levels_.close(levels_.active() + 1, parent_);
    filterResultsChanged(level);
}

void FolderContentsPanelController::filterEditorReady(Level& level) {
    spawn(*services_.mainExecutor, replayFilterEvents(weak_from_this(), &level, level.session()));
}

Task<void> FolderContentsPanelController::replayFilterEvents(std::weak_ptr<FolderContentsPanelController> weak,
                                                             Level* level,
                                                             std::weak_ptr<FolderContentsSession> session) {
    // A spawned task starts on a later main turn, after the view has finished making its editor.
    const auto self = weak.lock();
    if (!self || !self->levels_.indexOf(*level) || level->session() != session.lock() ||
        !level->session()->isSearchVisible() || !level->presentation()->isFilterFocused()) {
        co_return;
    }
    std::vector<platform::InputEvent> events = std::exchange(level->pendingFilterEvents, {});
    if (!events.empty()) {
        level->view->interpretFilterKeys(events);
    }
}

void FolderContentsPanelController::applyFilterCaseSensitivity(bool caseSensitive) {
    for (const std::unique_ptr<Level>& level : levels_) {
        if (level->isSortMenu) {
            continue;
        }
        level->session()->setIsSearchCaseSensitive(caseSensitive);
        for (const FolderContentsNavigationState::HistoryEntry& entry : level->navigation.history()) {
            entry.session->setIsSearchCaseSensitive(caseSensitive);
        }
    }
    updatePlacement();
}

// MARK: Hover

void FolderContentsPanelController::cancelHover() {
    hoverIntent_.cancel();
}

void FolderContentsPanelController::hoverEntry(const std::optional<FolderContentsEntry>& entry, Level& level,
                                               bool isOver) {
    cancelHover();
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isOver || !index || level.presentation()->style() != FolderContentsStyle::list) {
        return;
    }
    levels_.setActive(*index);
    if (entry) {
        level.presentation()->setSelectedURL(entry->url);
        level.presentation()->setIsSortMenuSelected(false);
    }
    if (entry && entry->isDirectory) {
        scheduleHover(level, [entry = *entry](FolderContentsPanelController& self, Level& hovered) {
            self.openFolderLevel(entry, hovered, false);
        });
    } else {
        levels_.close(*index + 1, parent_);
    }
}

void FolderContentsPanelController::hoverSortRow(Level& level, bool isOver) {
    cancelHover();
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isOver || !index) {
        return;
    }
    levels_.setActive(*index);
    level.selectsFirstAfterLoading = false;
    level.presentation()->setSelectedURL(std::nullopt);
    level.presentation()->setIsSortMenuSelected(true);
    scheduleHover(level,
                  [](FolderContentsPanelController& self, Level& hovered) { self.openSortMenu(hovered, false); });
}

void FolderContentsPanelController::hoverSortOption(const FolderContentsSortOption& option, Level& menu, bool isOver) {
    cancelHover();
    const std::optional<std::size_t> index = levels_.indexOf(menu);
    if (!isOver || !index) {
        return;
    }
    levels_.setActive(*index);
    menu.presentation()->setSelectedSortOption(option);
}

void FolderContentsPanelController::filterFocusChanged(bool isFocused, Level& level) {
    const std::optional<std::size_t> index = levels_.indexOf(level);
    if (!isFocused || !index) {
        return;
    }
    levels_.setActive(*index);
    cancelHover();
}

void FolderContentsPanelController::scheduleHover(Level& level,
                                                  std::function<void(FolderContentsPanelController&, Level&)> action) {
    hoverIntent_.schedule([weak = weak_from_this(), raw = &level, action = std::move(action)] {
        const std::shared_ptr<FolderContentsPanelController> self = weak.lock();
        if (self && self->levels_.indexOf(*raw)) {
            action(*self, *raw);
        }
    });
}

// MARK: Sizing and placement

void FolderContentsPanelController::updatePlacement() {
    placement_.place(levels_.levels(), measureName);
}

void FolderContentsPanelController::layoutNestedLevels() {
    placement_.placeNested(levels_.levels(), measureName);
}

void FolderContentsPanelController::recordRowFrame(Level& level, const Url& url, const Rect& frame) {
    level.rowFrames.insert_or_assign(url.path(), frame);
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
    if (isTracking) {
        cancelHover();
    }
}

std::optional<platform::InputEvent> FolderContentsPanelController::handleLocalEvent(const platform::InputEvent& event) {
    if (monitors_.isMenuTracking()) {
        return event;
    }
    if (event.type == EventType::keyDown) {
        return handleKeyDown(event) ? std::nullopt : std::optional(event);
    }
    const auto level = std::find_if(levels_.begin(), levels_.end(), [&event](const std::unique_ptr<Level>& each) {
        return each->view->window().windowNumber() == event.windowNumber;
    });
    if (event.type == EventType::scrollWheel) {
        if (level != levels_.end()) {
            cancelHover();
            levels_.close(static_cast<std::size_t>(level - levels_.begin()) + 1, parent_);
        }
        return event;
    }
    if (!platform::maskMatches(FolderContentsEventMonitors::kMouseDowns, event.type) || level != levels_.end()) {
        return event;
    }
    if (parent_ && event.windowNumber == parent_->windowNumber() && onParentMouseDown && onParentMouseDown(event)) {
        return std::nullopt;
    }
    dismiss();
    return event;
}

void FolderContentsPanelController::handleGlobalMouseDown() {
    if (!monitors_.isMenuTracking() && !levels_.empty()) {
        dismiss();
    }
}

bool FolderContentsPanelController::handleKeyDown(const platform::InputEvent& event) {
    if (firstPresentation_.isWaiting() && event.keyCode == Key::escape) {
        dismiss();
        return true;
    }
    if (levels_.empty() || !levels_.keyLevel()) {
        return false;
    }
    for (std::size_t index = 0; index < levels_.size(); ++index) {
        if (levels_[index]->view->isKey() && levels_[index]->presentation()->isFilterFocused()) {
            levels_.setActive(index);
            break;
        }
    }
    Level& level = *levels_[std::min(levels_.active(), levels_.size() - 1)];
    // Until the filter's field editor takes them, typed keys queue up so that none is lost.
    if (!level.pendingFilterEvents.empty() && level.presentation()->isFilterFocused()) {
        if (event.keyCode == Key::escape) {
            dismissFilter(level);
        } else {
            level.pendingFilterEvents.push_back(event);
        }
        return true;
    }
    if (level.isSortMenu) {
        return handleSortMenuKeyDown(event, level);
    }
    if (level.presentation()->isFilterFocused()) {
        // The filter field takes what it types; Escape leaves it and the arrows and Return reach the list.
        const std::vector<FolderContentsEntry> visible = level.session()->refreshSearchResult().entries;
        switch (event.keyCode) {
        case Key::escape:
            dismissFilter(level);
            return true;
        case Key::downArrow:
            focusList(level);
            selectRow(0, level);
            return true;
        case Key::upArrow:
            focusList(level);
            selectRow(static_cast<std::int64_t>(visible.size()) - 1, level);
            return true;
        case Key::returnKey:
        case Key::keypadEnter:
            focusList(level);
            if (!selectedRowIndex(level) && !visible.empty()) {
                selectRow(0, level);
            }
            break;
        default:
            return false;
        }
    }
    return handleListKeyDown(event, level);
}

bool FolderContentsPanelController::handleListKeyDown(const platform::InputEvent& event, Level& level) {
    const std::vector<FolderContentsEntry> visible = level.session()->refreshSearchResult().entries;
    const auto entries = static_cast<std::int64_t>(visible.size());
    FolderContentsListKeyState state;
    state.entryCount = entries;
    state.rowCount = entries + footerRowCount(level.presentation()->footerActionsLayout());
    state.isIconStyle = level.presentation()->style() == FolderContentsStyle::icons;
    state.columnCount = level.presentation()->columnCount();
    state.selectedRow = selectedRowIndex(level);
    state.selectionIsFolder = state.selectedRow && *state.selectedRow >= 0 && *state.selectedRow < entries &&
                              visible[static_cast<std::size_t>(*state.selectedRow)].isDirectory;
    state.isSortRowSelected = level.presentation()->isSortMenuSelected();
    state.isFilterVisible = level.session()->isSearchVisible();
    state.hasParentLevel = levels_.active() > 0;
    const bool command = event.modifierFlags.contains(platform::ModifierFlags::command);
    cancelHover();
    level.selectsFirstAfterLoading = false;
    const auto selectedEntry = [&level, &state] {
        return level.session()->refreshSearchResult().entries.at(static_cast<std::size_t>(*state.selectedRow));
    };
    const FolderContentsKeyCommand key = folderContentsListKey(event, state);
    switch (key.action) {
    case FolderContentsKeyAction::none:
        return false;
    case FolderContentsKeyAction::openSelection:
        openEntry(level, *state.selectedRow >= entries ? std::nullopt : std::optional(selectedEntry()), command);
        return true;
    case FolderContentsKeyAction::enterSelection:
        if (state.isIconStyle) {
            navigateInto(selectedEntry(), level, true);
        } else {
            openFolderLevel(selectedEntry(), level, true);
        }
        return true;
    case FolderContentsKeyAction::beginFiltering:
        beginFiltering(event, level);
        return true;
    case FolderContentsKeyAction::goBack:
        goBack(level, true);
        return true;
    default:
        performKeyCommand(key, level);
        return true;
    }
}

bool FolderContentsPanelController::handleSortMenuKeyDown(const platform::InputEvent& event, Level& menu) {
    cancelHover();
    const FolderContentsKeyCommand key = folderContentsSortMenuKey(event, menu.presentation()->selectedSortOption());
    if (key.action == FolderContentsKeyAction::none) {
        return false;
    }
    performKeyCommand(key, menu);
    return true;
}

void FolderContentsPanelController::performKeyCommand(const FolderContentsKeyCommand& key, Level& level) {
    switch (key.action) {
    case FolderContentsKeyAction::dismiss:
        dismiss();
        break;
    case FolderContentsKeyAction::openSortMenu:
        openSortMenu(level, true);
        break;
    case FolderContentsKeyAction::selectFirstRow:
        selectFirstRow(level);
        break;
    case FolderContentsKeyAction::returnToParent:
        levels_.close(levels_.active(), parent_);
        levels_.makeKey(levels_.active());
        break;
    case FolderContentsKeyAction::selectRow:
        selectRow(key.row, level);
        if (key.closesNested) {
            levels_.close(levels_.active() + 1, parent_);
        }
        break;
    case FolderContentsKeyAction::chooseSortOption:
        selectSortOption(*key.sortOption, level);
        break;
    case FolderContentsKeyAction::selectSortOption:
        level.presentation()->setSelectedSortOption(*key.sortOption);
        break;
    default:
        break;
    }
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
