/*
 * Gathers the host's services and two executors into one shared environment for desktop picture
 * work.
 */
#include "palette/wallpaper/desktop_picture/desktop_picture_environment.h"

#include "palette/wallpaper/desktop_picture/desktop_picture_file_thumbnail.h"

#include "platform/host.h"

namespace zelmar {

std::shared_ptr<const DesktopPictureEnvironment>
DesktopPictureEnvironment::make(const platform::Host& host, Executor& captureQueue, Executor& concurrent) {
    // Filled in while still mutable, then returned as a pointer to const, so holders can't change
    // it through that pointer.
    auto environment = std::make_shared<DesktopPictureEnvironment>();
    environment->screens = host.screens;
    environment->workspace = host.workspace;
    environment->windowServer = host.windowServer;
    environment->screenCapture = host.screenCapture;
    environment->permissions = host.permissions;
    environment->files = host.fileSystem;
    environment->codec = host.imageCodec;
    environment->main = host.mainExecutor;
    // Only the addresses are kept, so both executors must outlive the environment.
    environment->captureQueue = &captureQueue;
    environment->concurrent = &concurrent;
    environment->clock = host.clock;
    // The system info is used here, not stored, so the host must have one.
    environment->isMacOS27OrLater = host.systemInfo->isAtLeast(27, 0);
    environment->defaultDesktopImagePath = host.systemInfo->systemPath(defaultDesktopImageURL().path());
    return environment;
}

} // namespace zelmar
