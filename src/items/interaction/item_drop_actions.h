#pragma once

// The three actions that take files dropped on a palette cell: move or copy them into a folder or
// volume item, move them to the Trash, or open them with an application.
//
// - Each starts its drop inside the drop callback (`initiateDrop`) and reports exactly once
//   through the completion; preconditions fail there too (missingPayload, itemMissing,
//   authorizationRequired).
// - A file is moved into a folder only when it lies on the folder's own volume and Option was not
//   held; everything else is copied. The transfer itself (direct moves, the Finder, issues) is
//   the file operations' business.
// - Access to the destination, the application and every dropped file is held through leases
//   until the drop has finished, whatever its outcome.
// - A drop onto the Trash shows it full at once; a failed move reports one transfer issue (none
//   for the user's cancellation) and lets the Trash watcher read the real state again.
// - An open that the workspace refuses reports one transfer issue too (none for the user's
//   cancellation), on the main thread.
// Main thread only; the completion of Open With runs where the workspace reports.

#include "items/interaction/item_action_access.h"

namespace zelmar {

class MoveOrCopyIntoFolderAction final : public ItemDropAction {
public:
    // Without `attemptsDirectMoves` the destination's direct-move policy decides per drop.
    explicit MoveOrCopyIntoFolderAction(bool usesFinderForTransfers = true,
                                        std::optional<bool> attemptsDirectMoves = std::nullopt)
        : usesFinderForTransfers_(usesFinderForTransfers), attemptsDirectMoves_(attemptsDirectMoves) {}

    std::string identifier() const override { return "moveOrCopyIntoFolder"; }
    std::string title() const override { return "Move or Copy Here"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    ItemDropOperation defaultOperation(const ItemActionContext& context) const override;
    void initiateDrop(ItemActionContext context, ItemDropCompletion completion) const override;

private:
    bool usesFinderForTransfers_;
    std::optional<bool> attemptsDirectMoves_;
};

class MoveToTrashAction final : public ItemDropAction {
public:
    std::string identifier() const override { return "moveToTrash"; }
    std::string title() const override { return "Move to Trash"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    ItemDropOperation defaultOperation(const ItemActionContext&) const override { return ItemDropOperation::move; }
    void initiateDrop(ItemActionContext context, ItemDropCompletion completion) const override;
};

class OpenWithAppAction final : public ItemDropAction {
public:
    std::string identifier() const override { return "openWithApp"; }
    std::string title() const override { return "Open With"; }
    bool isAvailable(const PalettePresentationItem& cell) const override;
    bool isAvailableIn(const ItemActionContext& context) const override;
    ItemDropOperation defaultOperation(const ItemActionContext&) const override { return ItemDropOperation::copy; }
    void initiateDrop(ItemActionContext context, ItemDropCompletion completion) const override;
};

} // namespace zelmar
