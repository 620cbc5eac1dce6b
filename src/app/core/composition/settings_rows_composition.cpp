#include "app/core/composition/settings_rows_composition.h"

#include "app/core/app_controller.h"

#include "settings/minimized/minimized_windows_section_view.h"
#include "settings/reservation/space_reservation_setting_view.h"

#include "foundation/async/spawn.h"

namespace zelmar::app {

std::set<Uuid> attachedDisplayRecordIDs(const std::weak_ptr<AppController>& weak) {
    std::set<Uuid> ids;
    if (const std::shared_ptr<AppController> alive = weak.lock()) {
        for (const DisplayDirectory::AttachedDisplay& display : alive->displayDirectory()->attachedDisplays()) {
            ids.insert(display.id());
        }
    }
    return ids;
}

std::function<QWidget*(editor::EditedPalette)>
spaceReservationRowMaker(AppController& controller, std::function<void(std::string_view anchor)> openHelp) {
    return [weak = controller.weak_from_this(), openHelp](editor::EditedPalette palette) -> QWidget* {
        const std::shared_ptr<AppController> alive = weak.lock();
        if (!alive) {
            return nullptr;
        }
        settings::SpaceReservationServices services;
        services.store = &alive->store();
        services.attachedDisplayRecordIDs = [weak] { return attachedDisplayRecordIDs(weak); };
        services.defaults = alive->components().store.userDefaults;
        services.runModalAlert = alive->modalAlertRunner();
        services.mainExecutor = &alive->mainExecutor();
        const PaletteInstanceID instance{palette.configuration().id, palette.displayRecordID};
        // The coordinator's last failure, when it concerns exactly this palette on this display.
        auto errorMessage = [reservation = std::weak_ptr(alive->dock().spaceReservation),
                             instance]() -> std::optional<std::string> {
            const std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator = reservation.lock();
            if (!coordinator || !coordinator->lastError() || coordinator->lastError()->instanceID != instance) {
                return std::nullopt;
            }
            return coordinator->lastError()->message;
        };
        return new settings::SpaceReservationSettingView(
            settings::ZelmarVekSpaceReservationSetting(std::move(services), palette.configuration,
                                                       palette.displayRecordID),
            std::move(errorMessage), openHelp);
    };
}

std::function<QWidget*(editor::EditedPalette)>
minimizedWindowsSectionMaker(AppController& controller, std::function<void(std::string_view anchor)> openHelp) {
    return [weak = controller.weak_from_this(), openHelp](editor::EditedPalette palette) -> QWidget* {
        const std::shared_ptr<AppController> alive = weak.lock();
        if (!alive || !alive->minimization().minimizedWindowsEnableCoordinator) {
            return nullptr;
        }
        auto defaultAnimation = [settings = std::weak_ptr(alive->dock().dockSettings)] {
            const auto dock = settings.lock();
            return dock ? dock->defaultMinimizedWindowAnimation() : MinimizedWindowAnimation::genie;
        };
        return new settings::MinimizedWindowsSectionView({palette.configuration, palette.edit},
                                                         alive->minimization().minimizedWindowsEnableCoordinator,
                                                         std::move(defaultAnimation), openHelp);
    };
}

} // namespace zelmar::app
