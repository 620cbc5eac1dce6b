#pragma once

// FolderContentsLevelView: the window and view of one level of a folder-contents popup, as the
// popup's controller drives it: a non-activating borderless panel that may take the keyboard, and
// the level's content (a folder as rows or icons, or the sort menu). The view reports what the
// user does through the actions it is given; the controller sizes and places the window.
// The Qt panel (views/) is one; `RegisteredFolderContentsLevelView` stands only in the window
// registry, for headless runs and tests. Main thread only.

#include "items/folder_contents/folder_contents_presentation.h"

#include "items/folder_contents/folder_contents_session.h"
#include "platform/windows/input_event.h"
#include "platform/windows/own_window.h"
#include "platform/windows/registered_window.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

struct FolderContentsLevelActions {
    // None: the level's own folder (the footer row that opens it).
    std::function<void(const std::optional<FolderContentsEntry>&)> open;
    std::function<void(const std::optional<FolderContentsEntry>&, bool isOver)> hover;
    std::function<void(const FolderContentsEntry&)> disclose;
    // In the level's content coordinates (top left, y down).
    std::function<void(const Url&, const Rect&)> entryFrame;
    std::function<void()> retry;
    std::function<void()> contentsChanged;
    std::function<void()> back;
    std::function<void()> sortMenu;
    // The pointer entered or left the "Sort By" row.
    std::function<void(bool isOver)> sortHover;
    std::function<void(const Rect&)> sortMenuFrame;
    std::function<void(FolderContentsItemCommand, const Url&)> itemCommand;
    std::function<void()> filterChanged;
    // The filter field gained or lost the keyboard.
    std::function<void(bool isFocused)> filterFocusChanged;
    std::function<void()> filterDismiss;
    std::function<void(bool caseSensitive)> filterCaseSensitivityChanged;
    // The filter's field editor exists and has the keyboard.
    std::function<void()> filterEditorReady;
    // A key that reached the view without passing the application's event monitors; true when
    // the popup took it.
    std::function<bool(const platform::InputEvent&)> keyDown;
    std::function<void(const FolderContentsSortOption&)> selectSortOption;
    // The pointer entered or left a sort option of the sort menu.
    std::function<void(const FolderContentsSortOption&, bool isOver)> sortOptionHover;
};

class FolderContentsLevelView {
public:
    virtual ~FolderContentsLevelView() = default;

    virtual platform::OwnWindow& window() = 0;
    // Shows a folder level, or the sort menu of `session` when `isSortMenu`.
    virtual void setContent(std::shared_ptr<FolderContentsSession> session,
                            std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                            FolderContentsLevelActions actions) = 0;
    virtual void clearContent() = 0;
    // Takes the keyboard (and orders the window front).
    virtual void makeKey() = 0;
    virtual bool isKey() const = 0;
    // Hands keys typed before the filter's field editor existed to it, in order.
    virtual void interpretFilterKeys(const std::vector<platform::InputEvent>& events) = 0;

    // Escape reaching the window itself.
    std::function<void()> onCancel;
};

using FolderContentsLevelViewFactory = std::function<std::unique_ptr<FolderContentsLevelView>()>;

class RegisteredFolderContentsLevelView final : public FolderContentsLevelView {
public:
    explicit RegisteredFolderContentsLevelView(platform::WindowRegistry& registry) : window_(registry) {}

    platform::OwnWindow& window() override { return window_; }
    void setContent(std::shared_ptr<FolderContentsSession> session,
                    std::shared_ptr<FolderContentsPresentation> presentation, bool isSortMenu,
                    FolderContentsLevelActions actions) override {
        this->session = std::move(session);
        this->presentation = std::move(presentation);
        this->isSortMenu = isSortMenu;
        this->actions = std::move(actions);
    }
    void clearContent() override {
        session.reset();
        presentation.reset();
        actions = {};
    }
    void makeKey() override {
        isKeyWindow = true;
        window_.orderFront();
    }
    bool isKey() const override { return isKeyWindow; }
    void interpretFilterKeys(const std::vector<platform::InputEvent>& events) override {
        interpretedFilterKeys.insert(interpretedFilterKeys.end(), events.begin(), events.end());
    }

    std::shared_ptr<FolderContentsSession> session;
    std::shared_ptr<FolderContentsPresentation> presentation;
    bool isSortMenu = false;
    FolderContentsLevelActions actions;
    bool isKeyWindow = false;
    std::vector<platform::InputEvent> interpretedFilterKeys;

private:
    platform::RegisteredWindow window_;
};

} // namespace zelmar
