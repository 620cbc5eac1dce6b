#pragma once

// InitialPresentation: holds a palette's first window on a display back until the palette's items
// have been resolved once, the application identities its cells need are known and the preferred
// artwork of every displayed cell is ready, or until the icon preparation timeout (5 s) has
// passed: then the window comes anyway, still-pending cells may show fallback artwork, and the
// wait is logged cell by cell. A palette whose window exists is never held back.
//
// - A palette asked about has no window, so nothing shows an item transition of its cells: the
//   gate drops a held one and judges the published cells.
// - All waiting state is per palette, shared by its displays: at most one resolution task and one
//   deadline task each, however often the gate is asked. A deadline or a finished resolution asks
//   the owner for a refresh (`onRefreshNeeded`), which asks the gate again.
// - It also keeps the icon cache told of every cell whose icon palettes may show (the icon-source
//   pass), handing a new list only when it differs from the last one. Models that put their cells
//   off (their display is not attached) show none: the pass leaves them out without reading them.
// - Drawing the ready icons of a palette takes no more than the main executor's turn share each
//   time it is asked (TurnShare); the window waits until the last is drawn, and as nothing it waits
//   for changes meanwhile, the gate asks for the refresh that draws on.
// - Tasks hold this part weakly; destroying it cancels them.
// Main thread only.

#include "palette/coordination/presentation/item_icon_preparing.h"

#include "palette_model/palette_model.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class InitialPresentation : public std::enable_shared_from_this<InitialPresentation> {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        std::shared_ptr<ItemIconPreparing> icons;
        // Resolves a palette's items for the first time; returns when that pass has ended.
        std::function<Task<void>(Uuid paletteID)> resolveInitialItems;
        // The appearance icons are prepared for; light when not given.
        std::function<ItemCustomizationAppearance()> appearance;
        Duration iconPreparationTimeout = std::chrono::seconds(5);
        std::function<void()> onRefreshNeeded;
    };

    static std::shared_ptr<InitialPresentation> create(Services services);
    ~InitialPresentation();
    InitialPresentation(const InitialPresentation&) = delete;
    InitialPresentation& operator=(const InitialPresentation&) = delete;

    // True when the model's first window may be created now.
    bool isReadyForInitialPresentation(PaletteModel& model);
    // Whether asking the above prepares the model's icons: its items and identities are known, or
    // its wait for them timed out. Otherwise the answer is no, at once.
    bool preparesIconsWhenAsked(const PaletteModel& model) const;
    void ensureInitialPresentationResolution(const Uuid& paletteID);
    // The icon-source pass over every palette model.
    void refreshIconSources(const std::vector<std::shared_ptr<PaletteModel>>& models);
    static std::vector<PalettePresentationItem>
    iconSourceItems(const std::vector<std::shared_ptr<PaletteModel>>& models);
    void retainIconSourceItems(std::vector<PalettePresentationItem> items);
    // Drops the deadline and the timed-out mark of every palette not in `shownPaletteIDs`.
    void forgetPalettesExcept(const std::set<Uuid>& shownPaletteIDs);

    bool hasDeadline(const Uuid& paletteID) const { return deadlines_.contains(paletteID); }
    bool hasPendingDeadlines() const { return !deadlines_.empty(); }
    bool isTimedOut(const Uuid& paletteID) const { return timedOut_.contains(paletteID); }
    bool isResolving(const Uuid& paletteID) const { return resolutions_.contains(paletteID); }

private:
    explicit InitialPresentation(Services services) : services_(std::move(services)) {}

    ItemCustomizationAppearance appearance() const;
    static bool waitsOnPrerequisites(const PaletteModel& model);
    void ensureDeadline(const Uuid& paletteID, const std::string& name);
    void finish(const Uuid& paletteID);
    void presentAfterDeadline(PaletteModel& model, bool ready);
    static Task<void> deadline(std::weak_ptr<InitialPresentation> weak, Uuid paletteID, std::string name,
                               Duration timeout, Clock* clock);
    static Task<void> resolve(std::weak_ptr<InitialPresentation> weak, Uuid paletteID,
                              std::function<Task<void>(Uuid)> resolveInitialItems);

    Services services_;
    std::map<Uuid, TaskHandle<void>> resolutions_;
    std::map<Uuid, TaskHandle<void>> deadlines_;
    std::set<Uuid> timedOut_;
    // Palettes whose resolution pass ended while they still wait for their first presentation.
    std::set<Uuid> resolutionEnded_;
    std::optional<std::vector<PalettePresentationItem>> retainedIconSourceItems_;
};

// A pinned item as a plain file cell, for logs and icon sources.
PalettePresentationItem resolvedFileCell(const ResolvedItem& resolved);
// The name in double quotes, with quotes, backslashes and control characters escaped.
std::string quotedDebugName(const std::string& name);

} // namespace zelmar
