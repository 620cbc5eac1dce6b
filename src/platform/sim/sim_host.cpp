/*
 * Assembles the set of platform services that a program uses when it runs on the simulated Mac.
 * Most services are backed by the world passed in, while files, extended attributes, bundles and
 * child processes use the Linux implementations. Services that depend on others receive the same
 * shared instances the host exposes, so the assignments must keep their order. The input
 * dispatcher and the drag engine are also attached to the world, which links the simulated side to
 * the objects the program calls.
 */
#include "platform/sim/sim_host.h"

#include "platform/input/input_dispatcher.h"
#include "platform/linux/linux_extended_attributes.h"
#include "platform/linux/linux_file_events.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/processes/linux_child_processes.h"
#include "platform/sim/apps/sim_application.h"
#include "platform/sim/apps/sim_code_signing.h"
#include "platform/sim/apps/sim_private_application_services.h"
#include "platform/sim/apps/sim_process_control.h"
#include "platform/sim/apps/sim_process_table.h"
#include "platform/sim/apps/sim_running_applications.h"
#include "platform/sim/apps/sim_workspace.h"
#include "platform/sim/dock/sim_core_animation_filters.h"
#include "platform/sim/dock/sim_dock.h"
#include "platform/sim/dock/sim_dock_live_calls.h"
#include "platform/sim/dock/sim_dock_private.h"
#include "platform/sim/dock/sim_dock_service.h"
#include "platform/sim/files/sim_bookmarks.h"
#include "platform/sim/files/sim_network_mounts.h"
#include "platform/sim/files/sim_security_scoped_access.h"
#include "platform/sim/files/sim_shared_file_lists.h"
#include "platform/sim/files/sim_trash.h"
#include "platform/sim/files/sim_volumes.h"
#include "platform/sim/input/sim_event_taps.h"
#include "platform/sim/input/sim_keyboard_layouts.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/system/imaging/sim_icon_services.h"
#include "platform/sim/system/imaging/sim_image_codec.h"
#include "platform/sim/system/imaging/sim_quick_look.h"
#include "platform/sim/system/permissions/sim_permissions.h"
#include "platform/sim/system/preferences/sim_preferences.h"
#include "platform/sim/system/sim_apple_events.h"
#include "platform/sim/system/sim_distributed_notifications.h"
#include "platform/sim/system/sim_localization.h"
#include "platform/sim/system/sim_login_items.h"
#include "platform/sim/system/sim_pasteboard.h"
#include "platform/sim/system/sim_shortcuts_scripting.h"
#include "platform/sim/system/sim_system_appearance.h"
#include "platform/sim/system/sim_system_info.h"
#include "platform/sim/ui/sim_alerts.h"
#include "platform/sim/ui/sim_file_panels.h"
#include "platform/sim/ui/sim_menus.h"
#include "platform/sim/ui/sim_status_bar.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/sim_accessibility.h"
#include "platform/sim/windows/sim_miniaturizable_windows.h"
#include "platform/sim/windows/sim_screen_capture.h"
#include "platform/sim/windows/sim_screens.h"
#include "platform/sim/windows/sim_window_registry.h"
#include "platform/sim/windows/sim_window_server.h"
#include "platform/sim/world.h"
#include "platform/ui/drag_engine.h"

namespace zelmar::platform::sim {

// Each call builds a new set of services and attaches a new input dispatcher and drag engine to
// the given world, so calling it changes the world as well as returning a host.
Host makeHost(World& world) {
    Host host;
    // The executor and the clock are plain pointers to what the world hands out by reference; the
    // host does not own them, so the world must outlive their use.
    host.mainExecutor = &world.mainExecutor();
    host.clock = &world.clock();
    host.preferences = std::make_shared<SimPreferences>(world);
    host.screens = std::make_shared<SimScreens>(world);
    host.systemInfo = std::make_shared<SimSystemInfo>(world);
    host.memoryPressure = std::make_shared<SimMemoryPressure>(world);
    host.systemAppearance = std::make_shared<SimSystemAppearance>(world);
    host.runningApplications = std::make_shared<SimRunningApplications>(world);
    host.extendedAttributes = std::make_shared<linux_host::LinuxExtendedAttributes>();
    // Changes on the simulated disk are real changes on the host's.
    host.fileEvents = std::make_shared<linux_host::LinuxFileEvents>();
    // Made before the volumes, alias files, metadata, bundles and workspace, which all take this
    // pointer; moving it below any of them would pass them a null one.
    host.fileSystem = std::make_shared<linux_host::LinuxFileSystem>();
    host.volumes = std::make_shared<SimVolumes>(world, host.fileSystem);
    // The alias files built next take this instance, so bookmarks have to exist by then.
    host.bookmarks = std::make_shared<SimBookmarks>(world);
    // The simulated disk is the real one, so its metadata, bundles and alias files are the host's.
    host.aliasFiles = std::make_shared<linux_host::LinuxAliasFiles>(host.fileSystem, host.bookmarks);
    // Names are localized for the user's locale as the host is made.
    host.fileMetadata = std::make_shared<linux_host::LinuxFileMetadata>(
        host.fileSystem, host.volumes, host.aliasFiles, std::vector<std::string>{world.localeIdentifier()});
    host.bundles = std::make_shared<linux_host::LinuxBundles>(host.fileSystem);
    host.securityScopedAccess = std::make_shared<SimSecurityScopedAccess>(world);
    host.networkMounts = std::make_shared<SimNetworkMounts>(world);
    host.appleEvents = std::make_shared<SimAppleEvents>(world);
    host.shortcutsScripting = std::make_shared<SimShortcutsScripting>(world);
    host.workspace = std::make_shared<SimWorkspace>(world, host.fileSystem);
    host.imageCodec = std::make_shared<SimImageCodec>(world);
    host.quickLook = std::make_shared<SimQuickLook>(world);
    // Takes only the main executor, not the world, unlike most of the simulated services around
    // it.
    host.sharedFileLists = std::make_shared<SimSharedFileLists>(world.mainExecutor());
    host.iconServices = std::make_shared<SimIconServices>();
    host.dockPrivate = std::make_shared<SimDockPrivate>(world);
    host.dockService = std::make_shared<SimDockService>(world);
    host.dockLiveCalls = std::make_shared<SimDockLiveCalls>(world);
    host.dock = std::make_shared<SimDock>(world);
    host.permissions = std::make_shared<SimPermissions>(world);
    host.loginItems = std::make_shared<SimLoginItems>(world);
    host.screenCapture = std::make_shared<SimScreenCapture>(world);
    host.privateApplicationServices = SimPrivateApplicationServices::create(world);
    host.processControl = std::make_shared<SimProcessControl>(world);
    host.processTable = std::make_shared<SimProcessTable>(world);
    // Our own children are real processes, as in the simulated Mac's process table.
    host.childProcesses = std::make_shared<LinuxChildProcesses>();
    // Held in a local of its concrete type so that it can be adjusted for the system version
    // before the host gets it.
    auto coreAnimation = std::make_shared<SimCoreAnimationFilters>();
    // The simulated compositor has glass (the glass filter and the distance-field layers it
    // refracts within) from system 26 on, as the Dock's own material does.
    if (world.osVersion().major < 26) {
        for (const std::string_view name : {"CASDFLayer", "CASDFElementLayer", "CASDFOutputEffect"}) {
            coreAnimation->removeClass(name);
        }
        coreAnimation->unadvertise("glassBackground");
        // Withdrawing the name and failing construction are separate steps, so code that tries to
        // build the filter without looking at the advertised names finds it absent too.
        coreAnimation->failConstruction("glassBackground");
    }
    // The move leaves the local pointer empty, so any further adjustment belongs above this line.
    host.coreAnimationFilters = std::move(coreAnimation);
    host.trash = std::make_shared<SimTrash>(world);
    host.pasteboard = std::make_shared<SimPasteboard>(world);
    host.codeSigning = std::make_shared<SimCodeSigning>(world);
    host.windowServer = std::make_shared<SimWindowServer>(world);
    host.windowRegistry = std::make_shared<SimWindowRegistry>(world);
    host.miniaturizableWindows = std::make_shared<SimMiniaturizableWindows>(world);
    // The callback answers false only when the world is alive and takeMonitorFailure returns true
    // for that kind. The lifetime is tested first because the world is captured by reference: once
    // it has expired, the short circuit returns true without touching the world. The dispatcher is
    // shared and may outlive the world, which is why the callback needs this test.
    auto input = std::make_shared<InputDispatcher>(
        world.mainExecutor(), world.clock(), [&world, lifetime = world.lifetime()](MonitorKind kind) {
            return lifetime.expired() || !world.input().takeMonitorFailure(kind);
        });
    // The world gets the same dispatcher that the host exposes below as both pointer input and
    // event loop, so all three work on one object's state.
    world.input().attach(input);
    host.pointerInput = input;
    host.eventLoop = input;
    host.eventTaps = std::make_shared<SimEventTaps>(world);
    host.keyboardLayouts = std::make_shared<SimKeyboardLayouts>(world);
    host.accessibility = std::make_shared<SimAccessibility>(world);
    // Menus need the screens made near the top, and the status bar in turn needs these menus, so
    // the three must be created in that order.
    host.menus = std::make_shared<SimMenus>(world, host.screens);
    host.statusBar = std::make_shared<SimStatusBar>(world, host.menus);
    host.alerts = std::make_shared<SimAlerts>(world);
    host.filePanels = std::make_shared<SimFilePanels>(world);
    // The engine is built from the surface and system drag that the world supplies, then handed
    // back to the world.
    auto drags = std::make_shared<DragEngine>(world.ui().drags().surface(), world.ui().drags().systemDrag());
    world.ui().drags().attach(drags);
    // Attaching comes before this move, since afterwards the local pointer is null and the world
    // would be given nothing.
    host.dragSessions = std::move(drags);
    host.application = std::make_shared<SimApplication>(world);
    host.distributedNotifications = std::make_shared<SimDistributedNotifications>(world);
    host.localization = std::make_shared<SimLocalization>(world);
    return host;
}

} // namespace zelmar::platform::sim
