#pragma once

// ZelmarVekDockMask: hides the real Dock on one display while a palette takes its place. Two
// borderless, non-activating, mouse-transparent panels cover the Dock's rectangle: the source one
// level below the Dock, the receiver one level above it. Their backdrops join one backdrop group
// of their own with an identity colour filter each, and the receiver is clipped to the Dock's
// rectangle, so the Dock's area shows what lies behind the Dock.
//
// - Hidden (no panels) → preparing (both panels ordered in at alpha 0, awaiting the materials) →
//   prepared (both backdrops grouped, alpha 1). A moved frame on a prepared mask is an update:
//   committed at once, left as pending geometry until `flushPendingGeometry`.
// - `show` fails with `Failure` (as an Error) or with a cancellation: the calling task was cancelled,
//   or a later `show` or `hide` overtook the preparation while it waited. Whichever call last began
//   a preparation, or `hide`, wins.
// - `hide` takes effect at once; destroying the mask hides it.
// - The mask decides nothing: the reservation coordinator says where and when.
// Create with `std::make_shared`. Main thread only.

#include "display/private_ca_filter.h"

#include "model/placement/palette_enumerations.h"

#include "platform/dock/core_animation_filters.h"
#include "platform/windows/registered_window.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class ZelmarVekDockMask : public std::enable_shared_from_this<ZelmarVekDockMask> {
public:
    struct Failure {
        std::string detail;

        // "The Dock mask is unavailable. " and the detail.
        std::string description() const;
        Error error() const;
        bool operator==(const Failure&) const = default;
    };

    // What the panels are made of. All borrowed; they outlive the mask.
    struct Facilities {
        platform::WindowRegistry* registry = nullptr;
        platform::CoreAnimationFilters* coreAnimation = nullptr;
        PrivateCAFilter* filters = nullptr;
    };

    // One of the two panels: a window that never becomes key or main and keeps any frame it is
    // given, a layer-backed content view holding a visual-effect material, and the clip layer
    // that masks the content to the Dock's rectangle.
    class Panel {
    public:
        Panel(const Facilities& facilities, std::int32_t level);

        platform::RegisteredWindow& window() { return window_; }
        const platform::RegisteredWindow& window() const { return window_; }
        // The content view's layer; the material is its sublayer.
        const std::shared_ptr<platform::CALayer>& contentLayer() const { return content_; }
        const std::shared_ptr<platform::CALayer>& material() const { return material_; }
        const std::shared_ptr<platform::CALayer>& contentClip() const { return contentClip_; }

        // Lays the panel out over the sample `sample`, clipped to `visible` when given.
        void layout(std::optional<Rect> visible, const Rect& sample);
        // Its backdrops joined the group: the window server shows in the panel, where it is not
        // clipped, what lies behind the group's lowest panel.
        void joinBackdropGroup(std::string groupName);

    private:
        void publishBackdrop();

        platform::RegisteredWindow window_;
        std::optional<std::string> backdropGroup_;
        Rect shownFrame_;
        std::shared_ptr<platform::CALayer> content_;
        std::shared_ptr<platform::CALayer> material_;
        std::shared_ptr<platform::CALayer> contentClip_;
    };

    using WaitForMaterials = std::function<Task<void>()>;

    // With no wait, the mask waits for one turn of `mainExecutor`.
    ZelmarVekDockMask(Facilities facilities, Executor& mainExecutor, std::int32_t sourceLevel,
                      std::int32_t receiverLevel, WaitForMaterials waitForMaterials = {});
    ~ZelmarVekDockMask();
    ZelmarVekDockMask(const ZelmarVekDockMask&) = delete;
    ZelmarVekDockMask& operator=(const ZelmarVekDockMask&) = delete;

    Task<void> show(PaletteEdge edge, Rect frame, Rect displayFrame);
    void hide();
    void flushPendingGeometry();

    // The window levels around the Dock's: panels beneath it, panels above it, and palette windows
    // that must stay in front of a mask.
    static std::int32_t sourceLevel(std::int32_t dockLevel) { return dockLevel - 1; }
    static std::int32_t receiverLevel(std::int32_t dockLevel) { return dockLevel + 1; }
    // 0 for a palette that does not use the Dock level; two above the Dock over a mask frame; the
    // Dock's level otherwise.
    static std::int32_t paletteLevel(bool usesDockLevel, const std::vector<Rect>& maskFrames, const Rect& paletteFrame,
                                     std::int32_t dockLevel);
    // The frame extended 128 points away from the display edge the Dock sits on.
    static Rect samplingRect(PaletteEdge edge, const Rect& frame);

    std::int32_t sourceLevel() const { return sourceLevel_; }
    std::int32_t receiverLevel() const { return receiverLevel_; }
    const std::string& groupName() const { return groupName_; }
    bool isPrepared() const { return isPrepared_; }
    bool hasPendingGeometry() const { return hasPendingGeometry_; }
    const std::optional<Rect>& visibleFrame() const { return visibleFrame_; }
    const Panel* source() const { return source_.get(); }
    const Panel* receiver() const { return receiver_.get(); }

private:
    static Task<void> prepare(std::shared_ptr<ZelmarVekDockMask> self, Rect frame, Rect sample);
    void layoutBoth(const Rect& frame, const Rect& sample);
    std::optional<Failure> configureBackdrop(Panel& panel);
    std::shared_ptr<platform::CAFilterObject> makeIdentityFilter(std::optional<Failure>& failure);

    Facilities facilities_;
    Executor& mainExecutor_;
    std::int32_t sourceLevel_;
    std::int32_t receiverLevel_;
    std::shared_ptr<Panel> source_;
    std::shared_ptr<Panel> receiver_;
    std::optional<Rect> visibleFrame_;
    std::string groupName_;
    WaitForMaterials waitForMaterials_;
    Uuid preparationID_;
    bool isPrepared_ = false;
    bool hasPendingGeometry_ = false;
};

} // namespace zelmar
