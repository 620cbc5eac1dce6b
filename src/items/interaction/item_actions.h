#pragma once

// The item actions a click or a menu command on a palette cell resolves to when nothing is dropped:
// open a file, launch an application, open a folder, show a folder's contents, reveal an item, copy
// its path, open or empty the Trash, and do nothing. Each is a small value made for one use; every
// file-system effect goes through the context's FileOperations, so the actions hold no state.
//
// - The target's item is a file cell's resolved item or the pinned item behind a running
//   application; every other cell fails with itemMissing.
// - An item that needs authorization is never actionable; a missing item is actionable only when its
//   volume can be mounted again (the mount runs first, and its failure is volumeMountFailed).
// - A refused open fails with the workspace's error. An alias whose target cannot be found is
//   handed to the Finder (when allowed) and otherwise revealed.
// - Emptying the Trash publishes no state itself: the Trash watcher reads the real state again.
// - Every security-scoped access an action starts is stopped again on every path.
// Main thread only.

#include "items/interaction/item_action_access.h"

namespace zelmar {

class DoNothingItemAction final : public ItemAction {
public:
    std::string identifier() const override { return "doNothing"; }
    std::string title() const override { return "Do Nothing"; }
    bool isAvailable(const PalettePresentationItem&) const override { return true; }
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

// The availability the open, launch and open-folder actions share.
class ActionableTargetAction : public ItemAction {
public:
    bool isAvailable(const PalettePresentationItem& cell) const override { return isActionableTarget(cell); }
    bool isAvailableIn(const ItemActionContext& context) const override { return isActionableTarget(context); }
};

class LaunchAppAction final : public ActionableTargetAction {
public:
    std::string identifier() const override { return "launchApp"; }
    std::string title() const override { return "Open"; }
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

class OpenFolderInFinderAction final : public ActionableTargetAction {
public:
    std::string identifier() const override { return "openFolder"; }
    std::string title() const override { return "Open"; }
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

class OpenFileAction final : public ActionableTargetAction {
public:
    explicit OpenFileAction(bool canAskTheFinderToOpenAliases = true)
        : canAskTheFinderToOpenAliases_(canAskTheFinderToOpenAliases) {}

    std::string identifier() const override { return "openFile"; }
    std::string title() const override { return "Open"; }
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;

private:
    bool canAskTheFinderToOpenAliases_;
};

class ShowFolderContentsAction final : public ItemAction {
public:
    explicit ShowFolderContentsAction(FolderContentsStyle style) : style_(style) {}

    FolderContentsStyle style() const { return style_; }
    std::string identifier() const override { return "showFolderContents"; }
    std::string title() const override { return "View Contents"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;

private:
    FolderContentsStyle style_;
};

class RevealInFinderAction final : public ItemAction {
public:
    std::string identifier() const override { return "revealInFinder"; }
    std::string title() const override { return "Reveal in Finder"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

class CopyPathAction final : public ItemAction {
public:
    std::string identifier() const override { return "copyPath"; }
    std::string title() const override { return "Copy Path"; }
    bool isAvailable(const PalettePresentationItem&) const override { return true; }
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

// The Trash cell's two actions; both fail with operationUnavailable on any other cell.
class OpenTrashAction final : public ItemAction {
public:
    std::string identifier() const override { return "openTrash"; }
    std::string title() const override { return "Open"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;
};

class EmptyTrashAction final : public ItemAction {
public:
    explicit EmptyTrashAction(bool canAskTheFinderToEmptyTrash = true)
        : canAskTheFinderToEmptyTrash_(canAskTheFinderToEmptyTrash) {}

    std::string identifier() const override { return "emptyTrash"; }
    std::string title() const override { return "Empty Trash"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;

private:
    bool canAskTheFinderToEmptyTrash_;
};

} // namespace zelmar
