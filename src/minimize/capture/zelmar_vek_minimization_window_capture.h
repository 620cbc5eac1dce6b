#pragma once

// ZelmarVekMinimizationWindowCapture: a picture of one other application's window, by its window
// number: through the window server's image call (looked up by name, so it may be missing), or
// through the screen capture service, and the rule that picks one and falls back to the other.
//
// - The image call is refused for a window whose number another process now owns.
// - The chooser answers nothing to a task that was cancelled before or during a capture.
// - A screen capture whose answer is dropped without a word counts as a failure.
// - Every failure answers nothing with a line on "windows"; nothing throws.
// The chooser runs on the main thread; `copyImageUsingCoreGraphics` may block and runs on the
// capture executor given to `captureUsingCoreGraphics`.

#include "platform/identifiers.h"
#include "platform/windows/screen_capture.h"
#include "platform/windows/window_server.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/image/image.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar::ZelmarVekMinimizationWindowCapture {

using OwnerPID = std::function<std::optional<platform::Pid>(platform::WindowNumber)>;
using CreateImage = std::function<std::optional<Image>(platform::WindowNumber)>;
using Capture = std::function<Task<std::optional<Image>>()>;
// Whether the capture is still wanted; asked again after each wait.
using Wanted = std::function<bool()>;

// The window server's owner of `window`; nothing when it has none or says it unreadably.
std::optional<platform::Pid> windowOwnerPID(const platform::WindowServer& server, platform::WindowNumber window);
// The image call, looked up once by whoever keeps it; an empty call when the lookup failed, logged.
CreateImage resolveCreateImage(const platform::WindowServer& server);

std::optional<Image> copyImageUsingCoreGraphics(const ZelmarVekMinimizedWindowID& id, const OwnerPID& ownerPID,
                                                const CreateImage& createImage);
// `copyImageUsingCoreGraphics` on `queue`; the caller continues on its own executor.
Task<std::optional<Image>> captureUsingCoreGraphics(Executor* queue, ZelmarVekMinimizedWindowID id, OwnerPID ownerPID,
                                                    CreateImage createImage);
// The window, on screen, off screen or minimized, found among the shareable windows by its number
// and owner, taken alone at the size the purpose calls for (ZelmarVekMinimizationImages::pixelSize
// of its frame in pixels). Nothing, without a line, when the task was cancelled or `wanted` says
// no after the list came.
Task<std::optional<Image>> captureUsingScreenCaptureKit(platform::ScreenCapture* capture, ZelmarVekMinimizedWindowID id,
                                                        bool animation, Wanted wanted);

// The screen capture service first, except on major version 15.
bool screenCaptureKitPreferred(int majorVersion);

Task<std::optional<Image>> captureImage(bool preferScreenCaptureKit,
                                        std::function<std::optional<bool>()> targetIsMinimized, int majorVersion,
                                        std::string context, Capture captureWithCoreGraphics,
                                        Capture captureWithScreenCaptureKit);

} // namespace zelmar::ZelmarVekMinimizationWindowCapture
