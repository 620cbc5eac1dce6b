#pragma once

// ApplicationBundleIdentifierDropDestination: the drops an application list takes: application
// bundles dragged as files (from the Finder, the desktop, any file drag), and, where the list takes
// them, application tiles dragged out of a palette under the application-bundle-identifier type.
// It stands over the list as a destination of the platform's drag sessions, so it takes no clicks:
// they reach the list beneath. It draws nothing.
//
// - A drag is taken when the list is enabled and shown in a visible window, the drag allows
//   copying and it carries at least one acceptable bundle identifier: for a palette tile, the
//   non-blank strings of its items (only from a drag of this process; a blank one is logged at
//   error level "An application-list drag contains no bundle identifier"); for files, the
//   identifiers of the application bundles among them, in order, each file read inside its
//   security scope. A list that takes no palette
//   tiles refuses their drags, even when they carry files too.
// - The identifiers of a drag's files are read once per drag, so a drag of a thousand bundles
//   reads them on entering and not on every move.
// - While it takes a drag it tells the palettes' drag that it hovers an application list and takes
//   away the not-allowed cursor that drag shows; it clears that flag when the drag leaves, ends, is
//   refused, or the list changes whether it takes palette tiles.
// - It stands in its window from when the list is shown until it is hidden; while it stands there,
//   the palettes' drag sources see it among the lists that may take a tile.
// Main thread only.

#include "editor/lists/application_list_services.h"

#include "platform/ui/drag_sessions.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zelmar::platform {
class Bundles;
}

namespace zelmar::editor {

class ApplicationBundleIdentifierDropDestination final : public QObject, public platform::DraggingDestination {
public:
    // `list` is where the drops land; it owns this destination or outlives it.
    ApplicationBundleIdentifierDropDestination(QWidget& list, ApplicationDropServices services,
                                               std::shared_ptr<platform::Bundles> bundles,
                                               SecurityScopedResourceAccess access);
    ~ApplicationBundleIdentifierDropDestination() override;

    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    void setAcceptsPaletteAppDrops(bool accepts);
    void setAddBundleIdentifiers(std::function<bool(const std::vector<std::string>&)> add) { add_ = std::move(add); }

    bool isTargeted() const { return isTargeted_; }
    bool isStanding() const { return registeredTypes_.has_value(); }
    // The list's frame in AppKit space, where drags find it.
    Rect frame() const;
    // Whether a palette tile dropped now would be taken.
    bool takesPaletteApplicationsNow() const;

    platform::DragOperationMask draggingEntered(const platform::DraggingInfo& info) override;
    std::optional<platform::DragOperationMask> draggingUpdated(const platform::DraggingInfo& info) override;
    void draggingExited(const platform::DraggingInfo& info) override;
    bool prepareForDragOperation(const platform::DraggingInfo& info) override;
    bool performDragOperation(const platform::DraggingInfo& info) override;
    void concludeDragOperation(const platform::DraggingInfo& info) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::string> acceptableBundleIdentifiers(const platform::DraggingInfo& info);
    std::vector<std::string> fileBundleIdentifiers(const platform::DraggingInfo& info);
    bool isShownInVisibleWindow() const;
    platform::DragOperationMask hover(const platform::DraggingInfo& info);
    void endTargeting();
    void stand();
    void leave();

    QPointer<QWidget> list_;
    ApplicationDropServices services_;
    std::shared_ptr<platform::Bundles> bundles_;
    SecurityScopedResourceAccess access_;
    std::function<bool(const std::vector<std::string>&)> add_;
    bool isEnabled_ = true;
    bool acceptsPaletteAppDrops_ = false;
    bool isTargeted_ = false;
    // The identifiers of the files of the drag they were read for.
    std::optional<std::pair<std::int64_t, std::vector<std::string>>> fileIdentifiers_;
    std::optional<std::vector<std::string>> registeredTypes_;
    std::unique_ptr<QObject> receiver_;
    platform::DragDestinationRegistration registration_;
    // Last: it leaves the palettes' table first.
    std::shared_ptr<void> paletteTarget_;
};

} // namespace zelmar::editor
