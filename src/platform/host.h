#pragma once

// Host: every platform facility the composition root needs, in one struct. Tests build it from a
// simulated Mac (`sim::makeHost`); the application builds it from the simulated Mac plus the Qt
// and Linux facilities. The executor and clock are borrowed and outlive every user of the host.
// Later facilities join as further members; a member may be null only where a host documents it.

#include "platform/accessibility.h"
#include "platform/apple_events.h"
#include "platform/bookmarks.h"
#include "platform/code_signing.h"
#include "platform/core_animation_filters.h"
#include "platform/dock_private.h"
#include "platform/extended_attributes.h"
#include "platform/file_system.h"
#include "platform/image_codec.h"
#include "platform/network_mounts.h"
#include "platform/pasteboard.h"
#include "platform/preferences.h"
#include "platform/private_application_services.h"
#include "platform/process_control.h"
#include "platform/running_applications.h"
#include "platform/screens.h"
#include "platform/security_scoped_access.h"
#include "platform/shortcuts.h"
#include "platform/system_appearance.h"
#include "platform/system_info.h"
#include "platform/trash.h"
#include "platform/volumes.h"
#include "platform/window_server.h"
#include "platform/workspace.h"

#include "foundation/async/clock.h"
#include "foundation/async/executor.h"

#include <memory>

namespace zelmar::platform {

struct Host {
    MainExecutor* mainExecutor = nullptr;
    Clock* clock = nullptr;

    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<Screens> screens;
    std::shared_ptr<SystemInfo> systemInfo;
    std::shared_ptr<SystemAppearance> systemAppearance;
    std::shared_ptr<RunningApplications> runningApplications;
    std::shared_ptr<ExtendedAttributes> extendedAttributes;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<Volumes> volumes;
    std::shared_ptr<Bookmarks> bookmarks;
    std::shared_ptr<SecurityScopedAccess> securityScopedAccess;
    std::shared_ptr<NetworkMounts> networkMounts;
    std::shared_ptr<AppleEvents> appleEvents;
    std::shared_ptr<ShortcutsScripting> shortcutsScripting;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<ImageCodec> imageCodec;
    std::shared_ptr<DockPrivate> dockPrivate;
    std::shared_ptr<CoreAnimationFilters> coreAnimationFilters;
    std::shared_ptr<PrivateApplicationServices> privateApplicationServices;
    std::shared_ptr<ProcessControl> processControl;
    std::shared_ptr<Trash> trash;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<CodeSigning> codeSigning;
    std::shared_ptr<WindowServer> windowServer;
    std::shared_ptr<Accessibility> accessibility;
};

} // namespace zelmar::platform
