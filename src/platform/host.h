#pragma once

// Host: every platform facility the composition root needs, in one struct. Tests build it from a
// simulated Mac (`sim::makeHost`); the application builds it from the simulated Mac plus the Qt
// and Linux facilities. The executor and clock are borrowed and outlive every user of the host.
// Later facilities join as further members; a member may be null only where a host documents it.

#include "platform/apps/application.h"
#include "platform/apps/child_processes.h"
#include "platform/apps/code_signing.h"
#include "platform/apps/private_application_services.h"
#include "platform/apps/process_control.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/workspace.h"
#include "platform/dock/core_animation_filters.h"
#include "platform/dock/dock.h"
#include "platform/dock/dock_live_calls.h"
#include "platform/dock/dock_private.h"
#include "platform/dock/dock_service.h"
#include "platform/files/alias_files.h"
#include "platform/files/bookmarks.h"
#include "platform/files/bundles.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_events.h"
#include "platform/files/file_metadata.h"
#include "platform/files/file_system.h"
#include "platform/files/network_mounts.h"
#include "platform/files/security_scoped_access.h"
#include "platform/files/trash.h"
#include "platform/files/volumes.h"
#include "platform/input/event_loop.h"
#include "platform/input/event_taps.h"
#include "platform/input/keyboard_layouts.h"
#include "platform/input/pointer_input.h"
#include "platform/system/apple_events.h"
#include "platform/system/distributed_notifications.h"
#include "platform/system/icon_services.h"
#include "platform/system/image_codec.h"
#include "platform/system/localization.h"
#include "platform/system/login_items.h"
#include "platform/system/pasteboard.h"
#include "platform/system/permissions.h"
#include "platform/system/preferences.h"
#include "platform/system/quick_look.h"
#include "platform/system/shared_file_lists.h"
#include "platform/system/shortcuts.h"
#include "platform/system/system_appearance.h"
#include "platform/system/system_info.h"
#include "platform/ui/alerts.h"
#include "platform/ui/drag_sessions.h"
#include "platform/ui/file_panels.h"
#include "platform/ui/menus.h"
#include "platform/ui/status_item.h"
#include "platform/windows/accessibility.h"
#include "platform/windows/miniaturizable_windows.h"
#include "platform/windows/screen_capture.h"
#include "platform/windows/screens.h"
#include "platform/windows/window_registry.h"
#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <memory>

namespace zelmar::platform {

struct Host {
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;

    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<Screens> screens;
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<MemoryPressure> memoryPressure;
    std::shared_ptr<SystemAppearance> systemAppearance;
    std::shared_ptr<RunningApplications> runningApplications;
    std::shared_ptr<ExtendedAttributes> extendedAttributes;
    std::shared_ptr<FileEvents> fileEvents;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<Volumes> volumes;
    std::shared_ptr<Bookmarks> bookmarks;
    std::shared_ptr<AliasFiles> aliasFiles;
    std::shared_ptr<FileMetadata> fileMetadata;
    std::shared_ptr<Bundles> bundles;
    std::shared_ptr<SecurityScopedAccess> securityScopedAccess;
    std::shared_ptr<NetworkMounts> networkMounts;
    std::shared_ptr<AppleEvents> appleEvents;
    std::shared_ptr<ShortcutsScripting> shortcutsScripting;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ImageCodec> imageCodec;
    std::shared_ptr<QuickLook> quickLook;
    std::shared_ptr<SharedFileLists> sharedFileLists;
    // The private icon frameworks; without an artwork painter their type icons draw nothing.
    std::shared_ptr<IconServices> iconServices;
    std::shared_ptr<DockPrivate> dockPrivate;
    // The Dock's move service and window visibility; none on a host without a Dock to move.
    std::shared_ptr<DockService> dockService;
    // The Dock's private live-settings functions; none where the Dock has none to look up.
    std::shared_ptr<DockLiveCalls> dockLiveCalls;
    std::shared_ptr<CoreAnimationFilters> coreAnimationFilters;
    std::shared_ptr<PrivateApplicationServices> privateApplicationServices;
    std::shared_ptr<ProcessControl> processControl;
    // The process list, names and process events; none on a host that offers no process events.
    std::shared_ptr<ProcessTable> processTable;
    // Outside programs this one starts as its children (the Icon Composer exporter).
    std::shared_ptr<ChildProcesses> childProcesses;
    std::shared_ptr<Trash> trash;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<CodeSigning> codeSigning;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<WindowRegistry> windowRegistry;
    // Our own titled windows as minimizing sees them; none where they cannot be told.
    std::shared_ptr<MiniaturizableWindows> miniaturizableWindows;
    // One object serves both: our end of the event stream.
    std::shared_ptr<PointerInput> pointerInput;
    std::shared_ptr<EventLoop> eventLoop;
    std::shared_ptr<EventTaps> eventTaps;
    std::shared_ptr<KeyboardLayouts> keyboardLayouts;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<Menus> menus;
    std::shared_ptr<StatusBar> statusBar;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<DragSessions> dragSessions;
    std::shared_ptr<Application> application;
    std::shared_ptr<DistributedNotifications> distributedNotifications;
    std::shared_ptr<Localization> localization;
    // The Dock's tile labels and Handoff item; none on a host without a Dock to read.
    std::shared_ptr<Dock> dock;
    std::shared_ptr<Permissions> permissions;
    // Whether the application opens at login.
    std::shared_ptr<LoginItems> loginItems;
    // Window screenshots; none on a host without them.
    std::shared_ptr<ScreenCapture> screenCapture;
};

} // namespace zelmar::platform
