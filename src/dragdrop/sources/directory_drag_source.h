#pragma once

// DirectoryDragSource: outside edit mode a folder or volume cell drags its folder out to other
// applications as a file URL, with the keys held choosing the operation: Option copies,
// Option-Command links, Command moves (folders only), no key offers the private operation, Control
// offers nothing. The mask is asked again whenever the keys change. The drag is not recorded in the
// drag session registry: to the palettes it is a drag from outside, like one from the Finder.
//
// - The security-scoped access to the URL is held from the drag's start to its end and given back
//   before anything else happens at the end.
// - A folder the drop moved runs `onMove` once; a volume, a copy or a link never does.
// - The end of the session is announced once (`nativeDragSessionDidEnd`).
// The session holds its source until it has ended. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "dragdrop/session/drag_session_registry.h"
#include "platform/files/security_scoped_resource_access.h"
#include "platform/ui/drag_sessions.h"

namespace zelmar {

class DirectoryDragSource final : public platform::DraggingSource {
public:
    struct Inputs {
        std::shared_ptr<SecurityScopedResourceAccessLease> accessLease;
        std::function<void()> onMove;
        bool isVolume = false;
        // The keys held now (not those of an event).
        std::function<std::uint64_t()> currentModifierFlags;
        DragSessionRegistry* registry = nullptr;
    };

    explicit DirectoryDragSource(Inputs inputs) : inputs_(std::move(inputs)) {}

    // The URL a drag of `cell` carries: none in edit mode, with Control held, for a cell without a
    // file folder, and for a volume dragged with Command alone; a folder alias's target when it has
    // one.
    static std::optional<Url> draggedDirectoryURL(const PalettePresentationItem& cell, bool isEditing,
                                                  std::uint64_t modifierFlags);

    platform::DragOperationMask operationMask() const;

    platform::DragOperationMask sourceOperationMask(platform::DraggingSession&, platform::DraggingContext) override {
        return operationMask();
    }
    bool ignoresModifierKeys(platform::DraggingSession&) override { return false; }
    void endedAt(platform::DraggingSession& session, Point screenPoint, platform::DragOperationMask operation) override;

private:
    Inputs inputs_;
};

} // namespace zelmar
