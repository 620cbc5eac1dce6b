#pragma once

// SimWorkspace: the workspace of the simulated Mac.
//
// - `open` accepts every URL unless a fault rule on "Workspace.open" (argument: the URL's text)
//   refuses it; the asynchronous `open` fails with that rule's error. Opens are logged.
// - Applications are the World's installed bundles, found by path (symbolic links resolved).
//   `openApplication` launches the bundle (or answers its running instance), activating it when
//   asked; it fails with a fault rule's error on "Workspace.openApplication" (argument: the bundle's
//   path; a cancellation error there is the user's cancel), with the cancellation of the calling
//   task, and when no bundle is installed there. `openURLs` does the same under "Workspace.openURLs"
//   and answers on the main executor; the files it opened are logged with the application.
// - `revealInFileViewer` is logged as "Workspace" "reveal" with the paths; the result names the
//   paths that do not exist, which the file viewer skips.
// - `applicationAcceptsFile` answers from the bundle's document types (CFBundleTypeExtensions,
//   "*" for any file); an application that is not installed is the registry's error
//   kLSApplicationNotFoundErr (−10814), and a fault rule on "Workspace.applicationAcceptsFile"
//   (argument: the file's path) fails with its error.
// - Desktop pictures are the desktop's (WorldDesktop), and so is their revision.
// - Icons are drawn plainly: a grey disk for volume roots, blue for folders, white for other files,
//   each at 32 and 64 pixels for 32 points. Of the content types, the application bundle type shows
//   the generic application icon, in a colour of its own; the folder type the folder's. An item
//   whose status does not answer within the read deadline of the file system given shows the
//   file's icon.
// - Every look at the disk (a bundle's folder, a revealed item, an icon's kind) goes through that
//   file system, so none waits on one that hangs past its deadline.

#include "platform/apps/application_names.h"
#include "platform/apps/workspace.h"
#include "platform/files/file_system.h"

#include <memory>

namespace zelmar::platform::sim {

class World;
struct AppBundle;

inline constexpr std::int64_t kApplicationNotFoundStatus = -10814;

inline constexpr PremultipliedPixel kFileIconColor{255, 255, 255, 255};
inline constexpr PremultipliedPixel kFolderIconColor{64, 156, 255, 255};
inline constexpr PremultipliedPixel kVolumeIconColor{142, 142, 147, 255};
inline constexpr PremultipliedPixel kGenericApplicationIconColor{88, 86, 214, 255};

class SimWorkspace final : public Workspace, public ApplicationNames {
public:
    SimWorkspace(World& world, std::shared_ptr<const FileSystem> files) : world_(world), files_(std::move(files)) {}

    // The system's own notices: a sleep, a wake, the displays or the user's session.
    void post(WorkspaceSessionNotice notice) { sessionNotices().emit(notice); }

    bool open(const Url& url) override;
    Image iconForFile(const std::string& path) const override;
    Image iconForContentType(std::string_view contentType) const override;

    Task<Expected<void, Error>> open(Url url, WorkspaceOpenOptions options) override;
    Task<Expected<RunningApplicationRef, Error>> openApplication(Url url, ApplicationOpenOptions options) override;
    void openURLs(std::vector<Url> urls, Url application, WorkspaceOpenOptions options,
                  ApplicationOpenCompletion completion) override;
    void revealInFileViewer(std::vector<Url> urls) override;
    Expected<bool, Error> applicationAcceptsFile(const Url& application, const Url& file) const override;
    std::optional<Url> urlForApplication(std::string_view bundleIdentifier) const override;
    // An installed bundle whose file name, without ".app", is the name in any letter case.
    std::optional<std::string> fullPathForApplication(std::string_view name) const override;

    std::optional<Url> desktopImageURL(DisplayID display) const override;
    // The built-in pictures are drawn ahead (WorldDesktop::drawBuiltInPicturesAhead).
    void prepareDesktopImages(Executor& work) const override;
    std::optional<std::uint64_t> desktopImageRevision() const override;

private:
    const AppBundle* installedBundle(const Url& url) const;
    Expected<RunningApplicationRef, Error> launch(const Url& url, bool activates, std::string_view operation,
                                                  std::vector<std::string> logged);

    World& world_;
    std::shared_ptr<const FileSystem> files_;
};

} // namespace zelmar::platform::sim
