#pragma once

// DesktopPictureEnvironment: what the desktop picture module runs on: the facilities it reads (the
// screens and the workspace on the main thread, the window server, screen capture, permissions,
// files and the image codec anywhere) and its executors. Made once by the composition root and
// shared, immutable, by every desktop picture and capture object.
//
// - `captureQueue` is serial: the capture objects' work runs there, one step at a time.
// - `concurrent` is the shared concurrent executor: screen capture calls and file decodes.
// - The macOS 27 flag chooses the capture route; it is read once, when the environment is made.

#include "platform/apps/workspace.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"
#include "platform/system/permissions.h"
#include "platform/windows/screen_capture.h"
#include "platform/windows/screens.h"
#include "platform/windows/window_server.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"

#include <filesystem>
#include <memory>

namespace zelmar::platform {
struct Host;
}

namespace zelmar {

struct DesktopPictureEnvironment {
    std::shared_ptr<platform::Screens> screens;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::WindowServer> windowServer;
    // None on a host without window screenshots.
    std::shared_ptr<platform::ScreenCapture> screenCapture;
    std::shared_ptr<platform::Permissions> permissions;
    std::shared_ptr<platform::FileSystem> files;
    std::shared_ptr<platform::ImageCodec> codec;
    Executor* main = nullptr;
    Executor* captureQueue = nullptr;
    Executor* concurrent = nullptr;
    // Picture ages are measured on its continuous timeline, which never goes back.
    Clock* clock = nullptr;
    bool isMacOS27OrLater = false;
    // Where the system's default desktop picture lies on this host.
    std::filesystem::path defaultDesktopImagePath;

    static std::shared_ptr<const DesktopPictureEnvironment> make(const platform::Host& host, Executor& captureQueue,
                                                                 Executor& concurrent);
};

} // namespace zelmar
