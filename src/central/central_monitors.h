#pragma once

// The system monitors the central model switches on and off for its palettes, as it sees them.
// Each is small so that the monitor that really measures the thing can satisfy it; until one is
// given, the central model uses an inert stand-in (Inactive…), which never observes anything.
// Main thread only.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "dock/mirror/dock_badge_monitoring.h"
#include "dock/presentation/system/game_mode_monitoring.h"
#include "dock/presentation/system/trash_state_monitoring.h"
#include "foundation/observation/observed.h"
#include "foundation/uuid.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/placement/running_application_behavior.h"

namespace zelmar {

struct PaletteConfiguration;
struct PalettePresentationItem;

// The icon caches' share of the global settings.
class FolderIconStateConfiguring {
public:
    virtual ~FolderIconStateConfiguring() = default;
    virtual void setNeverShowFullFolder(bool never) = 0;
};

class ItemIconPresentationConfiguring : public FolderIconStateConfiguring {
public:
    virtual void setChooseLargestAppIconImage(bool choose) = 0;
    virtual void setNeverShowFullTrash(bool never) = 0;
};

// Applies a palette's running-application display scope: `all` at once, the others once the
// permission they need is granted. The reader yields the palette's current scope, or nothing when
// the palette is gone (then nothing is applied); the applier stores the new scope. Which palettes
// have a request still waiting is observable, so that an editor can say it is waiting.
class DisplayScopeSelection {
public:
    using Reader = std::function<std::optional<RunningApplicationDisplayScope>()>;
    using Applier = std::function<void(RunningApplicationDisplayScope)>;

    virtual ~DisplayScopeSelection() = default;
    virtual void request(RunningApplicationDisplayScope scope, const Uuid& paletteID, Reader currentScope,
                         Applier apply) = 0;
    // An observed read.
    bool hasPendingRequest(const Uuid& paletteID) const { return pendingPaletteIDs_.get().contains(paletteID); }

protected:
    void setPendingPaletteIDs(std::set<Uuid> paletteIDs) { pendingPaletteIDs_.set(std::move(paletteIDs)); }

private:
    Observed<std::set<Uuid>> pendingPaletteIDs_;
};

// Without a permission gate every scope applies at once.
class ImmediateDisplayScopeSelection final : public DisplayScopeSelection {
public:
    void request(RunningApplicationDisplayScope scope, const Uuid&, Reader currentScope, Applier apply) override {
        if (currentScope()) {
            apply(scope);
        }
    }
};

class InactiveGameMode final : public GameModeMonitoring {
public:
    void setOnChange(std::function<void()>) override {}
    void setMonitoring(bool monitoring) override { isMonitoring = monitoring; }
    bool isActive() const override { return false; }

    bool isMonitoring = false;
};

// No Dock mirror: no badges and no Handoff item.
class InactiveDockBadges final : public DockBadgeMonitoring {
public:
    void setReconciliationInterval(double) override {}
    void setDemand(DockAccessibilityDemand) override {}
    std::optional<HandoffActivityDescriptor> handoffActivity() const override { return std::nullopt; }
};

class InactiveTrashState final : public TrashStateMonitoring {
public:
    void start() override { isRunning = true; }
    void stop() override { isRunning = false; }

    bool isRunning = false;
};

} // namespace zelmar
