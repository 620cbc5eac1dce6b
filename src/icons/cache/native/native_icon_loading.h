#pragma once

// NativeIconLoading: what reads native icons for the native icon provider, and
// WorkspaceNativeIconLoader, the loader over this system's workspace icons.
//
// `loadIcon` answers the icon of a request prepared for a pixel size (below 1 counts as 1), from
// the largest representation when asked, or nothing when there is none (the loader logs why). It
// resumes its caller on the caller's executor. A loader may answer nothing when the calling task
// is cancelled before the work began; work that began is finished and answered.
//
// The workspace loader runs every lookup on its work queue, never on the main thread: file icons
// (under security-scoped access to the request's access URL while it reads), application icons
// (the request's bundle when something is there, else the registry's bundle for its identifier,
// else its executable's icon) and the generic document and application icons. A missing source
// logs, at the default level, "Native icon source does not exist or is inaccessible at %{public}s"
// or "Native application icon is unavailable for bundle %{public}s, bundle URL %{public}s,
// executable %{public}s, process %{public}d"; every lookup logs its duration ("Native icon lookup
// completed in %{public}s for %{public}s" at debug level under 0.25 s, else "Native icon lookup took
// %{public}s for %{public}s"), all on the "items" logger.

#include "icons/cache/native/native_icon_request.h"
#include "icons/cache/native/workspace_icons.h"
#include "icons/sources/applications/application_icon_findings.h"
#include "icons/sources/folders/folder_contents_icon_metadata.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "platform/apps/workspace.h"
#include "platform/files/security_scoped_resource_access.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class NativeIconLoading {
public:
    virtual ~NativeIconLoading() = default;
    virtual Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                           bool prefersLargestRepresentation) = 0;
    // The load of a folder-contents row, which knows something of its entry's look. A loader that
    // does nothing with it answers its plain load.
    virtual Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                           FolderContentsIconMetadata metadata);
};

struct WorkspaceNativeIconLoader final : NativeIconLoading {
    // Finishes the icon of a folder that is read with metadata other than `ordinary` (or with none);
    // called on the work queue.
    using FolderIconTransform = std::function<Image(const Image& icon, const Url& folder, std::int64_t pixels,
                                                    const std::optional<FolderContentsIconMetadata>& metadata)>;

    // Runs the lookups; outlives every lookup.
    Executor* workQueue = nullptr;
    SecurityScopedResourceAccess resourceAccess;
    std::shared_ptr<WorkspaceIcons> icons;
    std::shared_ptr<ApplicationIconInspector> applicationIconInspector;
    // Where an application with a bundle identifier is installed; safe from any thread.
    std::shared_ptr<const platform::Workspace> workspace;
    FolderIconTransform folderIconTransform;

    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   bool prefersLargestRepresentation) override;
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   FolderContentsIconMetadata metadata) override;

private:
    Task<std::optional<NativeIconResult>> load(NativeIconRequest request, std::int64_t pixelDimension,
                                               bool prefersLargestRepresentation,
                                               std::optional<FolderContentsIconMetadata> metadata);
};

} // namespace zelmar
