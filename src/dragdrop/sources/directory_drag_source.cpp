/*
 * Decides which folder URL a cell's drag carries and which operation the held keys allow, and
 * closes the drag. `draggedDirectoryURL` judges the flags passed to it, while `operationMask`
 * reads the current keys each time it is asked, so the two can see different keys within one drag.
 * `endedAt` empties the stored callback and lease.
 */
#include "dragdrop/sources/directory_drag_source.h"

#include "platform/windows/input_event.h"

namespace zelmar {
namespace {

using Operation = platform::DragOperation;
using Flags = platform::ModifierFlags;

bool holds(std::uint64_t flags, std::uint64_t key) {
    return (flags & key) != 0;
}

} // namespace

std::optional<Url> DirectoryDragSource::draggedDirectoryURL(const PalettePresentationItem& cell, bool isEditing,
                                                            std::uint64_t flags) {
    if (isEditing || holds(flags, Flags::control)) {
        return std::nullopt;
    }
    const ResolvedItem* resolved = cell.resolvedItem();
    const std::optional<Url> url = resolved ? resolved->folderContentsURL() : std::nullopt;
    if (!url || !url->isFileURL()) {
        return std::nullopt;
    }
    // A volume cannot be moved; Command alone would ask for exactly that.
    if (resolved->item->kind == PaletteItemKind::volume && holds(flags, Flags::command) &&
        !holds(flags, Flags::option)) {
        return std::nullopt;
    }
    // `resolved` is not null here, because a null one left `url` empty and returned above.
    if (resolved->folderAliasTargetBookmarkURL) {
        return *resolved->folderAliasTargetBookmarkURL;
    }
    return url;
}

platform::DragOperationMask DirectoryDragSource::operationMask() const {
    const std::uint64_t flags = inputs_.currentModifierFlags ? inputs_.currentModifierFlags() : 0;
    const bool option = holds(flags, Flags::option);
    const bool command = holds(flags, Flags::command);
    if (holds(flags, Flags::control)) {
        return Operation::none;
    }
    // Option is tested before Command, so the pair gives link and not move.
    if (option) {
        return command ? Operation::link : Operation::copy;
    }
    if (!command) {
        return Operation::privateOperation;
    }
    // Command may be pressed after a volume's drag began, which the check in `draggedDirectoryURL`
    // cannot catch.
    return inputs_.isVolume ? Operation::none : Operation::move;
}

void DirectoryDragSource::endedAt(platform::DraggingSession&, Point, platform::DragOperationMask operation) {
    // Taken out of the inputs first, so a second call finds nothing to run.
    std::function<void()> onMove = std::exchange(inputs_.onMove, {});
    // The access ends with the drag, before anything the drop caused is looked at.
    if (inputs_.accessLease) {
        inputs_.accessLease->end();
        inputs_.accessLease.reset();
    }
    if ((operation & Operation::move) != 0 && !inputs_.isVolume && onMove) {
        onMove();
    }
    if (inputs_.registry) {
        inputs_.registry->postNativeDragSessionDidEnd();
    }
}

} // namespace zelmar
