/*
 * Builds one FileOperations record whose members are lambdas over the platform facilities.
 * standardFileOperations first fills in the callbacks the caller left empty, then three helpers
 * assign the members, each its own group, from the completed sources. The lambdas share ownership
 * of the facilities, so a copy of the record keeps them alive, while the main executor is held as
 * a raw pointer. Conflicts, mounts and ejects hop to that executor before their work is called;
 * the other members start on the calling thread.
 */
#include "items/file_operations/standard_file_operations.h"

#include "platform/identifiers.h"

#include "foundation/logging/loggers.h"
#include "items/file_operations/alias_file_resolver.h"
#include "items/file_operations/application_activation.h"
#include "items/file_operations/moves/finder_transfer.h"
#include "items/file_operations/recovery/file_replacement.h"
#include "items/file_operations/recovery/recovery_registry_folder.h"
#include "items/file_operations/trash_operations.h"
#include "items/volumes/volume_item_action.h"

#include <mutex>

namespace zelmar {

namespace {

Error unsupported() {
    return Error::cocoa(CocoaError::featureUnsupported);
}

// A coroutine rather than a plain function, so that it fits the same callback type as a real
// launch and the refusal arrives through the awaited result.
Task<Expected<platform::RunningApplicationRef, Error>> launchUnsupported(Url) {
    co_return unexpected(unsupported());
}

// The callbacks the caller left empty, taken from the platform facilities.
FileOperationsSources withPlatformDefaults(FileOperationsSources sources) {
    // A callback the caller supplied wins over the facility, and a missing facility leaves its
    // callbacks empty for later code to handle. The lambdas capture the facility's shared pointer
    // and not `sources`, which is gone once this function returns.
    if (const auto applications = sources.runningApplications) {
        if (!sources.activateApplication) {
            sources.activateApplication = [applications](const platform::RunningApplicationRef& application) {
                applications->activate(application, platform::ActivationOptions::none);
            };
        }
        // Unlike the callback above, this one passes on whether the application agreed to come
        // forward.
        if (!sources.activateApplicationWithAllWindows) {
            sources.activateApplicationWithAllWindows = [applications](const platform::RunningApplicationRef& app) {
                return applications->activate(app, platform::ActivationOptions::allWindows);
            };
        }
    }
    if (const auto workspace = sources.workspace; workspace && !sources.openApplication) {
        sources.openApplication = [workspace](Url url) {
            platform::ApplicationOpenOptions options;
            options.activates = true;
            return workspace->openApplication(std::move(url), options);
        };
    }
    // Without a Trash facility both callbacks stay empty, and addTrashOperations picks the next
    // fallback for each.
    if (const auto trash = sources.trash) {
        if (!sources.recycleInWorkspace) {
            sources.recycleInWorkspace = [trash](std::vector<Url> urls, WorkspaceRecycleCompletion completion) {
                trash->recycle(std::move(urls), std::move(completion));
            };
        }
        if (!sources.trashAccess) {
            // The Trash folder is looked up when this callback runs, not while the record is being
            // built. Without a workspace the opener answers false, so openTrash does too.
            sources.trashAccess = [trash, workspace = sources.workspace] {
                return SystemTrashAccess{trash->trashDirectory(),
                                         [workspace](const Url& url) { return workspace && workspace->open(url); }};
            };
        }
    }
    return sources;
}

// Decides once, while the record is built, whether launching is possible. It expects sources that
// have been through withPlatformDefaults; before that, an empty `openApplication` would turn into
// a refusal even though a workspace could open the application.
std::function<Task<Expected<platform::RunningApplicationRef, Error>>(Url)>
launchOrActivation(const FileOperationsSources& sources) {
    if (!sources.openApplication) {
        return launchUnsupported;
    }
    ApplicationActivationSources activation{sources.main, sources.files, sources.runningApplications,
                                            sources.activateApplicationWithAllWindows, sources.openApplication};
    // The closure owns a copy of the activation sources, since the `sources` reference is only
    // good during this call.
    return [activation](Url url) { return launchOrActivateApplication(std::move(url), activation); };
}

// Opens through the workspace, which brings the opening application forward; its refusal is
// logged and answered.
Task<Expected<void, Error>> openInWorkspace(std::shared_ptr<platform::Workspace> workspace, Url url) {
    platform::WorkspaceOpenOptions options;
    options.activates = true;
    // `url` is not moved into the call because the log line after the await still reads it. Both
    // parameters are taken by value so that they live in the coroutine frame across the
    // suspension.
    Expected<void, Error> opened = co_await workspace->open(url, options);
    if (!opened) {
        Loggers::items.error("Workspace could not open %{public}s: %{public}@", url.path(), opened.error());
    }
    co_return opened;
}

// Runs `work` on the main executor; the awaiting task continues on its own.
template <typename T> Task<T> onMain(Executor* main, std::function<Task<T>()> work) {
    // The hop comes before `work` is called, so even the part of the operation that runs before
    // its first suspension is on the main executor.
    co_await resumeOn(*main);
    co_return co_await work();
}

// Wraps an operation so that each call goes through onMain. `operation` must be set: an empty one
// is not noticed here and throws only when called, after the hop.
template <typename Argument, typename T>
std::function<Task<T>(Argument)> hoppingToMain(Executor* main, std::function<Task<T>(Argument)> operation) {
    return [main, operation](Argument argument) {
        // The argument is captured by value because the operation starts only after the hop, when
        // the caller's own argument may be gone. It is handed on as a copy, so `Argument` has to
        // be copyable.
        return onMain<T>(main, [operation, argument] { return operation(argument); });
    };
}

// The info of the volume that holds `url`; nothing when `url` cannot be read.
std::optional<platform::VolumeInfo> volumeHolding(const platform::Volumes& volumes, const Url& url,
                                                  std::optional<Url>* root = nullptr) {
    // This first inspection only tests that `url` can be read, and its result is dropped. The info
    // that is answered comes from inspecting the mount point further down.
    if (!volumes.inspect(url)) {
        return std::nullopt;
    }
    auto mountPoint = volumes.mountPoint(url.path());
    if (!mountPoint) {
        return std::nullopt;
    }
    auto info = volumes.inspect(*mountPoint);
    if (!info) {
        return std::nullopt;
    }
    // Written only after every lookup has succeeded, so a caller's `root` is set exactly when info
    // is answered. It must also follow the inspection above, which still reads the mount point.
    if (root != nullptr) {
        *root = std::move(mountPoint);
    }
    return std::move(*info);
}

// Sends the items to the Finder in one event and then brings the Finder forward. A URL that has no
// descriptor is skipped rather than failing the whole request, so three URLs with one unusable
// still open two. Success says that the event was sent, not that the items opened.
Task<Expected<void, Error>> openThroughFinder(std::vector<Url> urls, FileOperationsSources sources) {
    std::vector<platform::AppleEventDescriptor> items;
    for (const Url& url : urls) {
        if (auto item = platform::AppleEventDescriptor::fileURL(url)) {
            items.push_back(std::move(*item));
        }
    }
    // The standard Apple event for opening documents, with the items as its direct object.
    platform::AppleEvent event{
        platform::fourCharCode("aevt"),  platform::fourCharCode("odoc"), std::string(platform::kFinderBundleIdentifier),
        platform::kAutoGenerateReturnID, platform::kAnyTransactionID,    {}};
    event.setParameter(platform::AECodes::directObject, platform::AppleEventDescriptor::list(std::move(items)));
    // A failed send ends here, so the Finder is not brought forward for a request it never
    // received.
    if (auto sent = sendFinderEvent(event, *sources.appleEvents); !sent) {
        co_return sent;
    }
    // Activation is a courtesy after the send: with no Finder running, or no callback to activate
    // it, the answer is still success.
    const auto finders = sources.runningApplications->runningApplications(platform::kFinderBundleIdentifier);
    if (!finders.empty() && sources.activateApplication) {
        sources.activateApplication(finders.front());
    }
    co_return Expected<void, Error>{};
}

// The Trash location is read once, on first use, and kept by every copy of the record.
class LazyTrashAccess {
public:
    explicit LazyTrashAccess(std::function<SystemTrashAccess()> make) : make_(std::move(make)) {}
    const SystemTrashAccess& access() {
        // Concurrent first callers wait until one of them has filled `access_`. If `make_` throws,
        // the flag stays unset and the next call tries again.
        std::call_once(once_, [this] { access_ = make_(); });
        return access_;
    }

private:
    std::function<SystemTrashAccess()> make_;
    // A once_flag cannot be copied, so neither can this class; copies of the record share one
    // instance through a shared pointer instead.
    std::once_flag once_;
    SystemTrashAccess access_;
};

// The user's answer to the question before the Trash is emptied for good.
bool confirmsEmptyingTrash(platform::Alerts& alerts) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = "Are you sure you want to permanently erase the items in the Trash?";
    alert.informativeText = "You can\u2019t undo this action.";
    // The order matters: the answer below is compared with the first button, so swapping the two
    // would make Cancel erase the Trash.
    alert.buttons = {"Empty Trash", "Cancel"};
    return alerts.runModal(alert) == platform::kAlertFirstButtonReturn;
}

void addTrashOperations(FileOperations& operations, const FileOperationsSources& sources) {
    auto make = sources.trashAccess;
    // Reached only when neither the caller nor a Trash facility gave an access. The process-wide
    // access keeps the opener of its first use, so a second record built with another workspace
    // still opens the Trash through the first one.
    if (!make) {
        make = [workspace = sources.workspace] {
            return liveSystemTrashAccess([workspace](const Url& url) { return workspace->open(url); });
        };
    }
    // Shared by the two lambdas below, so canOpenTrash and openTrash answer from the same single
    // reading.
    auto trash = std::make_shared<LazyTrashAccess>(std::move(make));
    operations.canOpenTrash = [trash] { return trash->access().trashDirectoryURL.has_value(); };
    operations.openTrash = [trash] { return trash->access().openTrash(); };
    // Declining the question answers a cancellation error before any event is sent.
    operations.emptyTrash = [appleEvents = sources.appleEvents, alerts = sources.alerts]() -> Expected<void, Error> {
        if (alerts && !confirmsEmptyingTrash(*alerts)) {
            return unexpected(Error::cancelled());
        }
        return emptyTrashInFinder(*appleEvents);
    };
    WorkspaceRecycle workspace = sources.recycleInWorkspace;
    if (!workspace) {
        workspace = [](std::vector<Url>, WorkspaceRecycleCompletion completion) { completion({}, unsupported()); };
    }
    operations.recycleItems = [workspace, main = sources.main, request = sources.finderMoveRequest](
                                  std::vector<Url> urls, FileOperationCompletion completion) {
        recycleThroughWorkspace(
            std::move(urls), std::move(completion), workspace, *main,
            [request](std::vector<Url> remaining) { return trashItemsInFinder(request, std::move(remaining)); });
    };
}

// Crash-safe replacement needs a private place for its records; without one nothing is moved.
Expected<void, FileOperationFailure> refuseReplacement() {
    return unexpected(recoveryRegistryUnavailable());
}

// The returned closure owns the file system pointer and the store, and builds both movers anew on
// each call. replaceWithRecovery gets a plain rename and an exclusive one and decides which step
// uses which.
std::function<Expected<void, FileOperationFailure>(const Url&, const Url&)>
replacementWithRecovery(std::shared_ptr<platform::FileSystem> files, FileMoveRecoveryStore store) {
    return [files = std::move(files), store = std::move(store)](const Url& source, const Url& destination) {
        const FileMoveOperation move = [files](const Url& from, const Url& to) { return renameItem(*files, from, to); };
        const FileMoveOperation moveExclusively = [files](const Url& from, const Url& to) {
            return renameItemExclusively(*files, from, to);
        };
        return replaceWithRecovery(*files, source, destination, store, move, moveExclusively);
    };
}

void addFileSystemOperations(FileOperations& operations, const FileOperationsSources& sources,
                             const std::optional<FileMoveRecoveryStore>& recoveryStore) {
    operations.moveItem = [files = sources.files](const Url& source, const Url& destination) {
        return renameItemExclusively(*files, source, destination);
    };
    // The choice is fixed when the record is built; a store that becomes available later needs a
    // new record.
    if (!recoveryStore) {
        operations.replaceItem = [](const Url&, const Url&) { return refuseReplacement(); };
    } else {
        operations.replaceItem = replacementWithRecovery(sources.files, *recoveryStore);
    }
    operations.copyItem = [files = sources.files](const Url& source, const Url& destination) {
        return files->copyItem(source.path(), destination.path());
    };
    // Links are followed, so a symbolic link whose target is missing counts as not existing. Any
    // other failure to read the item also answers false.
    operations.fileExists = [files = sources.files](const Url& url) {
        return files->stat(url.path(), platform::StatLinks::follow).has_value();
    };
    operations.volumeIdentifier = [volumes = sources.volumes](const Url& url) -> std::optional<std::string> {
        std::optional<Url> root;
        auto info = volumeHolding(*volumes, url, &root);
        if (!info) {
            return std::nullopt;
        }
        // A volume without a UUID is identified by its mount point, for example "/Volumes/Share",
        // which holds only while it stays mounted there. `root` is set whenever `info` is, as
        // volumeHolding fills both or neither.
        return info->uuid ? *info->uuid : root->path();
    };
    operations.volumeRemountURL = [volumes = sources.volumes](const Url& url) -> std::optional<Url> {
        auto info = volumeHolding(*volumes, url);
        return info ? info->remountURL : std::nullopt;
    };
}

void addWorkspaceOperations(FileOperations& operations, const FileOperationsSources& sources) {
    // The coroutine gets its own copy of the workspace pointer, so the workspace stays alive
    // during the await even if the record is destroyed.
    operations.open = [workspace = sources.workspace](Url url) { return openInWorkspace(workspace, std::move(url)); };
    addTrashOperations(operations, sources);
    operations.revealInFinder = [workspace = sources.workspace](std::vector<Url> urls) {
        workspace->revealInFileViewer(std::move(urls));
    };
    operations.launchOrActivateApplication = launchOrActivation(sources);
    operations.applicationAcceptsFile = [workspace = sources.workspace](const Url& application, const Url& file) {
        Expected<bool, Error> accepts = workspace->applicationAcceptsFile(application, file);
        if (!accepts) {
            Loggers::items.error("Could not determine whether %{public}s accepts %{public}s: %{public}@",
                                 application.path(), file.path(), accepts.error());
            return false;
        }
        return *accepts;
    };
    operations.openItems = [workspace = sources.workspace](std::vector<Url> urls, Url application,
                                                           FileOperationCompletion completion) {
        platform::WorkspaceOpenOptions options;
        options.activates = true;
        workspace->openURLs(
            std::move(urls), std::move(application), options,
            [completion = std::move(completion)](Expected<platform::RunningApplicationRef, Error> opened) {
                // The application that opened the items is dropped; the completion learns only
                // success or the error.
                completion(opened ? Expected<void, Error>{}
                                  : Expected<void, Error>(unexpected(std::move(opened).error())));
            });
    };
    operations.setPasteboardString = [pasteboard = sources.pasteboard](const std::string& text) {
        if (!pasteboard) {
            return;
        }
        // The pasteboard has to be cleared before new text is put on it. The earlier contents are
        // therefore already gone if setString then fails.
        pasteboard->clearContents();
        if (!pasteboard->setString(text)) {
            Loggers::items.error("Could not put %{public}s on the pasteboard", text);
        }
    };
    // Access to a folder alias's target needs no preparation here, and the next operation answers
    // the target itself without asking the user.
    operations.prepareApplicationForFolderAliasTargetAccessRequest = [] {};
    operations.selectFolderAliasTargetForAccess = [](const Url& target) -> std::optional<Url> { return target; };
    operations.resolveAliasFileWithoutMounting = [aliases = symbolicLinkAliasFiles(sources.files)](const Url& url) {
        return resolveAliasFileWithoutMounting(aliases, url);
    };
    operations.resolveAliasFileForOpening = [aliases = symbolicLinkAliasFiles(sources.files)](const Url& url,
                                                                                              bool interactive) {
        return resolveAliasFileForOpening(aliases, url, interactive);
    };
}

void addFinderAndVolumeOperations(FileOperations& operations, const FileOperationsSources& sources) {
    operations.resolveMoveConflict = hoppingToMain(sources.main, sources.resolveMoveConflict);
    // Handed over as it is, without a hop, so issues are reported on whichever thread calls it.
    operations.reportTransferIssues = sources.reportTransferIssues;
    operations.transferItemsInFinder = makeFinderTransfer(sources.finderMoveRequest, sources.appleEvents);
    operations.openInFinder = [sources](std::vector<Url> urls) { return openThroughFinder(std::move(urls), sources); };
    operations.mountVolume = hoppingToMain(sources.main, sources.mountNetworkVolume);
    // The template arguments are spelled out because they cannot be deduced from a lambda, unlike
    // from the std::function members passed above.
    operations.mountVolumeItem = hoppingToMain<PaletteItem, Expected<void, Error>>(
        sources.main, [appleEvents = sources.appleEvents](PaletteItem item) {
            return mountVolumeItemThroughFinder(std::move(item), appleEvents);
        });
    operations.mountVolumeItemForAccess = hoppingToMain(sources.main, sources.mountVolumeItemForAccess);
    operations.ejectVolume =
        hoppingToMain<Url, Expected<void, Error>>(sources.main, [appleEvents = sources.appleEvents](Url volume) {
            return ejectVolumeThroughFinder(std::move(volume), appleEvents);
        });
}

} // namespace

// Overwrites all nine facility fields, even with null where the host has none, so replacements for
// single facilities must be set afterwards. The Finder move request and the callbacks are left
// alone.
void FileOperationsSources::useHostFacilities(const platform::Host& host) {
    main = host.mainExecutor;
    files = host.fileSystem;
    workspace = host.workspace;
    volumes = host.volumes;
    appleEvents = host.appleEvents;
    runningApplications = host.runningApplications;
    pasteboard = host.pasteboard;
    trash = host.trash;
    alerts = host.alerts;
}

FileOperations standardFileOperations(FileOperationsSources given, std::optional<FileMoveRecoveryStore> recoveryStore) {
    // Must come first, since the helpers read the filled callbacks. The helpers themselves assign
    // different members, so their order among each other does not matter.
    const FileOperationsSources sources = withPlatformDefaults(std::move(given));
    FileOperations operations;
    addWorkspaceOperations(operations, sources);
    addFileSystemOperations(operations, sources, recoveryStore);
    addFinderAndVolumeOperations(operations, sources);
    return operations;
}

} // namespace zelmar
