#pragma once

// Workspace: what the system's workspace does for files, URLs and applications: opening them with
// their applications (files, "shortcuts:" and other registered schemes), opening applications,
// revealing items in the file viewer, the application registry, and the icon the system shows for
// a file or volume.
//
// - `open(url)` is main-thread only and answers whether the system accepted the URL; what then
//   opens it is the system's business. `open(url, options)` answers the system's error instead.
// - `openApplication` answers the running application it opened (or the instance already running)
//   or the error; a request the user cancelled fails with an error that `isCancellation` reads as
//   cancellation, so callers can stay silent about it.
// - `openURLs` calls its completion exactly once, on whichever thread the system chooses.
// - `applicationAcceptsFile` answers the registry's verdict or the error of the lookup.
// - `iconForFile` is safe from any thread and always answers an image (a generic one when the file
//   has none of its own). The image is shared: copy it before changing it.
// - `iconForContentType` is the icon the system shows for a kind of item, named by its content type:
//   for the application bundle type the generic application icon, the one an application without
//   an icon of its own or one that is not installed is shown with. Main thread only; always an
//   image (the generic file icon for a type the workspace does not tell apart).
// - `desktopImageURL` is the picture file the system shows on a display's desktop; nothing for an
//   unknown display or one without a picture. Main thread only. Nothing announces a change: callers
//   read it again when they look, or compare `desktopImageRevision`, a number that changes whenever
//   any display's answer may have changed (nothing when the workspace cannot tell: read again),
//   readable from any thread.
//   `prepareDesktopImages` tells the workspace that the pictures will be asked for soon: what their
//   first answer would wait for is made ahead on `work`, where anything needs making. Main thread
//   only.
// - `sessionNotices` announces, on the main thread, the system going to sleep and waking, the
//   displays sleeping and waking, and the user's session becoming active or not. A workspace that
//   hears none of them announces nothing.
// A workspace that lacks an operation answers as the system does when it refuses: false, nothing,
// or the error "feature unsupported" (Cocoa 3328).

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"
#include "foundation/observation/signal.h"
#include "foundation/url.h"
#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

struct WorkspaceOpenOptions {
    bool activates = true;
    bool addsToRecentItems = true;
    bool promptsUserIfNeeded = true;
};

struct ApplicationOpenOptions {
    bool activates = true;
    bool allowsRunningApplicationSubstitution = true;
    bool addsToRecentItems = true;
    bool promptsUserIfNeeded = true;
};

using ApplicationOpenCompletion = std::function<void(Expected<RunningApplicationRef, Error>)>;

enum class WorkspaceSessionNotice {
    willSleep,
    didWake,
    screensDidSleep,
    screensDidWake,
    sessionDidBecomeActive,
    sessionDidResignActive,
};

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool open(const Url& url) = 0;
    virtual Image iconForFile(const std::string& path) const = 0;
    virtual Image iconForContentType(std::string_view contentType) const;

    virtual Task<Expected<void, Error>> open(Url url, WorkspaceOpenOptions options);
    virtual Task<Expected<RunningApplicationRef, Error>> openApplication(Url url, ApplicationOpenOptions options);
    virtual void openURLs(std::vector<Url> urls, Url application, WorkspaceOpenOptions options,
                          ApplicationOpenCompletion completion);
    // Main thread only.
    virtual void revealInFileViewer(std::vector<Url> urls);
    virtual Expected<bool, Error> applicationAcceptsFile(const Url& application, const Url& file) const;
    virtual std::optional<Url> urlForApplication(std::string_view bundleIdentifier) const;
    virtual std::optional<Url> desktopImageURL(DisplayID display) const;
    virtual std::optional<std::uint64_t> desktopImageRevision() const;
    virtual void prepareDesktopImages(Executor& work) const;

    Signal<WorkspaceSessionNotice>& sessionNotices() { return sessionNotices_; }

private:
    Signal<WorkspaceSessionNotice> sessionNotices_;
};

} // namespace zelmar::platform
