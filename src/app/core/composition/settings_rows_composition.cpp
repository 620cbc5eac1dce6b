/*
 * Builds two factories for editor rows, each returning a fresh widget or null for the palette
 * being edited. A factory locks its weak sources only while it makes a row. What the row needs
 * later is passed as closures over weak pointers, which lock again on each call and fall back to
 * an empty or default answer once their object is gone.
 */
#include "app/core/composition/settings_rows_composition.h"

#include "app/core/composition/subgraphs/dock_subgraph.h"
#include "app/core/composition/subgraphs/minimization_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"

#include "settings/minimized/minimized_windows_section_view.h"
#include "settings/reservation/space_reservation_setting_view.h"

#include "foundation/async/spawn.h"

namespace zelmar::app {

// An empty set can mean either that no display is attached or that the sources have expired;
// callers cannot tell the two apart.
std::set<Uuid> attachedDisplayRecordIDs(const std::weak_ptr<const SettingsRowSources>& weak) {
    std::set<Uuid> ids;
    if (const std::shared_ptr<const SettingsRowSources> alive = weak.lock()) {
        for (const DisplayDirectory::AttachedDisplay& display : alive->store.displayDirectory->attachedDisplays()) {
            ids.insert(display.id());
        }
    }
    return ids;
}

std::function<QWidget*(editor::EditedPalette)>
spaceReservationRowMaker(std::weak_ptr<const SettingsRowSources> sources,
                         std::function<void(std::string_view anchor)> openHelp) {
    // The locked pointer must stay local to this call. Capturing it in one of the row's closures
    // would keep the sources alive past their owner, although they hold bare references to the
    // subgraphs.
    return [weak = std::move(sources), openHelp](editor::EditedPalette palette) -> QWidget* {
        const std::shared_ptr<const SettingsRowSources> alive = weak.lock();
        if (!alive) {
            return nullptr;
        }
        settings::SpaceReservationServices services;
        services.store = alive->store.store.get();
        services.attachedDisplayRecordIDs = [weak] { return attachedDisplayRecordIDs(weak); };
        services.defaults = alive->store.userDefaults;
        services.runModalAlert = alive->runModalAlert;
        services.mainExecutor = &alive->mainExecutor;
        // The configuration is called once here for its ID, which fixes the instance whose errors
        // this row shows. The view gets the callable itself, so it can read the configuration
        // again later.
        const PaletteInstanceID instance{palette.configuration().id, palette.displayRecordID};
        // The coordinator's last failure, when it concerns exactly this palette on this display.
        auto errorMessage = [reservation = std::weak_ptr(alive->dock.spaceReservation),
                             instance]() -> std::optional<std::string> {
            // Evaluated when the view asks, so it reflects the coordinator's current error. The
            // same palette failing on another display has a different instance ID and shows
            // nothing in this row.
            const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
            if (!coordinator || !coordinator->lastError() || coordinator->lastError()->instanceID != instance) {
                return std::nullopt;
            }
            return coordinator->lastError()->message;
        };
        // The widget is created without a parent and returned as a raw pointer, so the caller has
        // to take it over.
        return new settings::SpaceReservationSettingView(
            settings::ZelmarVekSpaceReservationSetting(std::move(services), palette.configuration,
                                                       palette.displayRecordID),
            std::move(errorMessage), openHelp);
    };
}

std::function<QWidget*(editor::EditedPalette)>
minimizedWindowsSectionMaker(std::weak_ptr<const SettingsRowSources> sources,
                             std::function<void(std::string_view anchor)> openHelp) {
    return [weak = std::move(sources), openHelp](editor::EditedPalette palette) -> QWidget* {
        const std::shared_ptr<const SettingsRowSources> alive = weak.lock();
        // A missing enable coordinator also means no section, so callers must accept null even
        // while the sources are alive.
        if (!alive || !alive->minimization.minimizedWindowsEnableCoordinator) {
            return nullptr;
        }
        // The Dock settings are read at each call, so a changed Dock effect is picked up; genie
        // stands in once those settings are gone.
        auto defaultAnimation = [settings = std::weak_ptr(alive->dock.dockSettings)] {
            const auto dock = settings.lock();
            return dock ? dock->defaultMinimizedWindowAnimation() : MinimizedWindowAnimation::genie;
        };
        return new settings::MinimizedWindowsSectionView({palette.configuration, palette.edit},
                                                         alive->minimization.minimizedWindowsEnableCoordinator,
                                                         std::move(defaultAnimation), openHelp);
    };
}

} // namespace zelmar::app
