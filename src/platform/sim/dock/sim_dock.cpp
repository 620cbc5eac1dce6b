/*
 * Turns WorldDock's state into the Dock interface's answers, hiding it while Accessibility is not
 * granted: labels come back empty, the Handoff item absent and a press false. Setting the
 * program's own badge needs no grant.
 */
#include "platform/sim/dock/sim_dock.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

SimDock::SimDock(World& world) : world_(world) {}

std::map<std::string, std::string> SimDock::statusLabels() const {
    std::map<std::string, std::string> labels;
    if (!world_.permissions().isGranted(Permission::accessibility)) {
        return labels;
    }
    for (const DockTile& tile : world_.dock().tiles()) {
        if (tile.kind == DockTile::Kind::application && !tile.statusLabel.empty()) {
            // emplace keeps the first label if two tiles share a bundle identifier.
            labels.emplace(tile.bundleIdentifier, tile.statusLabel);
        }
    }
    return labels;
}

std::optional<Dock::HandoffItem> SimDock::handoffItem() const {
    const std::optional<SimHandoffItem>& item = world_.dock().handoffItem();
    if (!world_.permissions().isGranted(Permission::accessibility) || !item) {
        return std::nullopt;
    }
    return HandoffItem{item->title, item->deviceLabel};
}

bool SimDock::pressHandoffItem() {
    // Recorded before the permission test, so a refused press is logged too; && then keeps it from
    // reaching the world's Dock.
    world_.calls().record("Dock", "pressHandoffItem", {});
    return world_.permissions().isGranted(Permission::accessibility) && world_.dock().pressHandoffItem();
}

void SimDock::setOwnTileBadgeLabel(std::optional<std::string> label) {
    world_.calls().record("Dock", "setOwnTileBadgeLabel", {label.value_or("")});
    // nullopt and an empty string both arrive as an empty label, the kind statusLabels skips.
    world_.dock().setStatusLabel(world_.mainBundle().identifierOrDevelopment(), label.value_or(""));
}

Signal<>& SimDock::changed() {
    return world_.dock().changed();
}

} // namespace zelmar::platform::sim
