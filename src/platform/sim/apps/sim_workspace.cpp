/*
 * Opens URLs, launches installed bundles and answers questions about icons, paths and desktop
 * pictures from the World's state. Opening, launching and asking what an application accepts
 * consult the fault rules first, so a rule can refuse the call before anything changes.
 * openApplication and openURLs share launch, which finds the bundle by its path and logs one entry
 * however it ends. Looking up an application by identifier or name reads the World's bundle list
 * alone.
 */
#include "platform/sim/apps/sim_workspace.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/world.h"

#include "platform/ui/file_panels.h"

#include "foundation/async/cancellation.h"
#include "foundation/text/text.h"

#include <algorithm>
#include <filesystem>

namespace zelmar::platform::sim {

namespace {

// Links are resolved before the path is normalised, because removing "link/.." as text could lead
// to a different folder than following the link.
std::filesystem::path resolvedPath(const FileSystem& files, const std::filesystem::path& path) {
    return std::filesystem::path(files.resolvingSymlinks(path.string())).lexically_normal();
}

// Both representations measure 32 points, so the 64-pixel one has two pixels to the point (64 /
// 32).
Image plainIcon(PremultipliedPixel color) {
    return Image({32, 32}, {ImageRepresentation::filled(32, 32, color)->withSize({32, 32}),
                            ImageRepresentation::filled(64, 64, color)->withSize({32, 32})});
}

} // namespace

bool SimWorkspace::open(const Url& url) {
    // Any fault rule refuses here, whatever its kind, since this form can answer only true or
    // false.
    const bool accepted = !world_.faults().take("Workspace.open", url.absoluteString());
    world_.calls().record("Workspace", "open", {url.absoluteString()}, accepted ? "true" : "false");
    if (accepted) {
        world_.documents().open(url);
    }
    return accepted;
}

Task<Expected<void, Error>> SimWorkspace::open(Url url, WorkspaceOpenOptions) {
    if (std::optional<FaultAction> fault = world_.faults().take("Workspace.open", url.absoluteString())) {
        // The description is logged before the next statement moves the error away.
        world_.calls().record("Workspace", "open", {url.absoluteString()}, fault->error.description);
        co_return unexpected(std::move(fault->error));
    }
    world_.calls().record("Workspace", "open", {url.absoluteString()}, "true");
    world_.documents().open(url);
    co_return Expected<void, Error>{};
}

// The result points into the World's bundle list, so use it before another bundle is registered.
// Null means that no bundle is installed at that path.
const AppBundle* SimWorkspace::installedBundle(const Url& url) const {
    // Both sides of the comparison are resolved, so a URL that reaches the bundle through a
    // symbolic link still finds it.
    const std::filesystem::path wanted = resolvedPath(*files_, url.path());
    const auto& bundles = world_.apps().bundles();
    const auto found = std::find_if(bundles.begin(), bundles.end(), [&](const AppBundle& bundle) {
        return resolvedPath(*files_, bundle.path) == wanted;
    });
    // A bundle the user removed from the disk is no longer installed, though the World made it.
    return found == bundles.end() || !isFolder(*files_, found->path.string()) ? nullptr : &*found;
}

Expected<RunningApplicationRef, Error> SimWorkspace::launch(const Url& url, bool activates, std::string_view operation,
                                                            std::vector<std::string> logged) {
    // Each way out goes through this helper, which logs the outcome and passes the result on.
    // Success is logged as an empty text, a failure with its description.
    const auto answer = [&](Expected<RunningApplicationRef, Error> result) {
        world_.calls().record("Workspace", operation, logged, result ? "" : result.error().description);
        return result;
    };
    // The rule is asked before the bundle is looked up, so it can also fail a path where nothing
    // is installed.
    if (std::optional<FaultAction> fault = world_.faults().take("Workspace." + std::string(operation), url.path())) {
        return answer(unexpected(std::move(fault->error)));
    }
    const AppBundle* bundle = installedBundle(url);
    if (bundle == nullptr) {
        return answer(
            unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile, "The application cannot be found.", url.path())));
    }
    // An application that is already running answers with the process identifier it has, so no
    // second process appears.
    Expected<Pid, Error> pid = world_.apps().launch(bundle->identifier, LaunchOptions{activates});
    if (!pid) {
        return answer(unexpected(std::move(pid).error()));
    }
    return answer(RunningApplicationRef(world_.apps().process(*pid)));
}

Task<Expected<RunningApplicationRef, Error>> SimWorkspace::openApplication(Url url, ApplicationOpenOptions options) {
    // Cancellation is looked at once, before the fault rules. Nothing below suspends, so a launch
    // that has begun runs to its end.
    if (currentTaskIsCancelled()) {
        world_.calls().record("Workspace", "openApplication", {url.path()}, "cancelled");
        co_return unexpected(Error::cancelled());
    }
    co_return launch(url, options.activates, "openApplication", {url.path()});
}

void SimWorkspace::openURLs(std::vector<Url> urls, Url application, WorkspaceOpenOptions options,
                            ApplicationOpenCompletion completion) {
    // The application's path comes first in the log, followed by the files: two files give three
    // entries.
    std::vector<std::string> logged{application.path()};
    for (const Url& url : urls) {
        logged.push_back(url.path());
    }
    Expected<RunningApplicationRef, Error> opened =
        launch(application, options.activates, "openURLs", std::move(logged));
    // A failed launch opens no files, but the completion below is still told of the error.
    if (opened) {
        for (const Url& url : urls) {
            world_.documents().open(url, opened->get()->bundleIdentifier);
        }
    }
    // `opened` is moved only now, after the loop has read the bundle identifier from it. The
    // lambda is mutable so that it can move the result on to the completion.
    world_.mainExecutor().post(world_.guarded(
        [completion = std::move(completion), opened = std::move(opened)]() mutable { completion(std::move(opened)); }));
}

void SimWorkspace::revealInFileViewer(std::vector<Url> urls) {
    std::vector<std::string> paths;
    std::string missing;
    for (const Url& url : urls) {
        paths.push_back(url.path());
        // Links are not followed, so a link whose target is gone still counts as an existing item.
        if (!files_->stat(url.path(), StatLinks::noFollow)) {
            // The separator is put before every path but the first, so the text neither starts nor
            // ends with a line break.
            missing += (missing.empty() ? "" : "\n") + url.path();
        }
    }
    world_.calls().record("Workspace", "reveal", std::move(paths), missing);
    world_.documents().reveal(urls);
}

Expected<bool, Error> SimWorkspace::applicationAcceptsFile(const Url& application, const Url& file) const {
    if (std::optional<FaultAction> fault = world_.faults().take("Workspace.applicationAcceptsFile", file.path())) {
        return unexpected(std::move(fault->error));
    }
    const AppBundle* bundle = installedBundle(application);
    // A missing application is an error and not false, so a caller can tell it from one that does
    // not take the file.
    if (bundle == nullptr) {
        return unexpected(Error::osStatus(kApplicationNotFoundStatus, "The application cannot be found."));
    }
    return bundleOpensExtension(bundle->path, file.pathExtension());
}

std::optional<Url> SimWorkspace::urlForApplication(std::string_view bundleIdentifier) const {
    const AppBundle* bundle = world_.apps().bundle(bundleIdentifier);
    if (bundle == nullptr) {
        return std::nullopt;
    }
    return Url::fileURL(bundle->path.string(), DirectoryHint::isDirectory);
}

std::optional<std::string> SimWorkspace::fullPathForApplication(std::string_view name) const {
    for (const AppBundle& bundle : world_.apps().bundles()) {
        // The extension is compared apart from the name: "Notes.app" has the stem "Notes" and
        // answers to "notes". The first match in the list wins.
        if (equalsLowercased(bundle.path.stem().string(), name) && bundle.path.extension() == ".app") {
            return bundle.path.string();
        }
    }
    return std::nullopt;
}

Image SimWorkspace::iconForFile(const std::string& path) const {
    // Volumes are tested first because a volume's root is a folder too and would otherwise get the
    // folder icon. The path is standardised so that another spelling of the root still matches.
    if (world_.volumes().volumeAt(Url::fileURL(path).standardized().path())) {
        return plainIcon(kVolumeIconColor);
    }
    return plainIcon(isFolder(*files_, path) ? kFolderIconColor : kFileIconColor);
}

// Types other than the application bundle and the folder all get the plain file icon.
Image SimWorkspace::iconForContentType(std::string_view contentType) const {
    if (contentType == ContentType::applicationBundle) {
        return plainIcon(kGenericApplicationIconColor);
    }
    return plainIcon(contentType == ContentType::folder ? kFolderIconColor : kFileIconColor);
}

std::optional<Url> SimWorkspace::desktopImageURL(DisplayID display) const {
    const std::optional<std::filesystem::path> path = world_.desktop().picturePath(display);
    return path ? std::optional<Url>(Url::fileURL(path->string(), DirectoryHint::notDirectory)) : std::nullopt;
}

std::optional<std::uint64_t> SimWorkspace::desktopImageRevision() const {
    return world_.desktop().pictureRevision();
}

void SimWorkspace::prepareDesktopImages(Executor& work) const {
    world_.desktop().drawBuiltInPicturesAhead(work);
}

} // namespace zelmar::platform::sim
