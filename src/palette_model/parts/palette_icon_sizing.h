#pragma once

// PaletteIconSizing: the live icon sizing of one palette model on its display. It holds the shared
// sizing state and the actions the palette window gives it, and is owned by its model: it reads the
// model's state and writes through IconSizingCommit.
//
// - A session applies to this display when it began here, or when the palette does not vary its
//   size by display; only the display that owns the session commits or ends it.
// - Committing stores the live sizes (and a resize drag's placement for a resolution, when the
//   palette varies its position by display) in the model's configuration, tells the window, ends
//   the session and forgets the window's finishing action.
// - Beginning fails, with an error logged, while another display owns the shared interaction.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_placement.h"
#include "model/placement/resolution_key.h"
#include "palette_model/icon_sizing_access.h"
#include "palette_model/palette_model_state.h"

namespace zelmar {

class ZelmarStore;

// What a commit writes through the model: the configuration with the committed sizes (its
// reactions run as for any assignment), and the diagnostics of the commit once the window was told.
class IconSizingCommit {
public:
    virtual void storeConfiguration(PaletteConfiguration configuration) = 0;
    virtual void recordIconSizingCommit() const = 0;

protected:
    ~IconSizingCommit() = default;
};

class PaletteIconSizing {
public:
    PaletteIconSizing(const PaletteModelState& state, IconSizingCommit& commit, ZelmarStore& store,
                      std::shared_ptr<IconSizingAccess> iconSizing);

    PaletteIconSizing(const PaletteIconSizing&) = delete;
    PaletteIconSizing& operator=(const PaletteIconSizing&) = delete;

    void setDidCommitIconSizing(std::function<void()> action) { didCommitIconSizing_ = std::move(action); }
    void setDidEndIconSizing(std::function<void()> action) { didEndIconSizing_ = std::move(action); }
    void setFinishIconSizingInteraction(std::function<void()> action) {
        finishIconSizingInteraction_ = std::move(action);
    }
    const std::function<void()>& finishIconSizingInteraction() const { return finishIconSizingInteraction_; }

    std::optional<IconSizingSessionRef> iconSizingSession() const;
    std::optional<PaletteAppearance> liveIconSizingAppearance() const;
    bool ownsIconSizingInteraction() const;
    bool hasIconSizingSession() const;
    bool beginIconSizing();
    void commitIconSizing(const std::optional<std::pair<ResolutionKey, PalettePlacement>>& placement,
                          const std::optional<PaletteRelativePlacement>& relativePlacement);

private:
    const PaletteModelState& state_;
    IconSizingCommit& commit_;
    ZelmarStore& store_;
    std::shared_ptr<IconSizingAccess> iconSizing_;
    std::function<void()> didCommitIconSizing_;
    std::function<void()> didEndIconSizing_;
    std::function<void()> finishIconSizingInteraction_;
};

} // namespace zelmar
