/*
 * Builds the callbacks of a folder loader around one shared LoadingState. Reads, sorts and
 * searches are coroutines that queue a job on the worker and await it, while a watch is set up
 * directly on the calling thread. Reads and watches both ask for the folder's sources, so
 * whichever comes first loads the merge configuration and the others reuse it.
 */
#include "items/folder_contents/folder_contents_loading.h"

#include <mutex>

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Entries = std::vector<FolderContentsEntry>;

// Shared by every read of one loader; the configuration is loaded by the first read that needs it.
class LoadingState {
public:
    // The marker is moved out of loading_, because the parameter has already been moved from. This
    // relies on loading_ being declared before visibility_: members are initialized in declaration
    // order.
    explicit LoadingState(FolderContentsLoading loading)
        : loading_(std::move(loading)), visibility_(std::move(loading_.hiddenMarker)) {}

    Executor* worker() const { return loading_.worker; }

    Expected<Entries, Error> read(const Url& folder, const FolderContentsEntryBatches& batches) const {
        // A second look at cancellation, after the job's wait in the worker's queue and before the
        // configuration is loaded or a link resolved.
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        return configuration().readMergedFolder(
            folder, sources(folder), [this](const Url& url) { return visibility_.isHiddenBySystem(url); },
            [this](const Url& source, const FolderContentsEntryBatches& sourceBatches) {
                return readFolderEntries(loading_.reading, source, sourceBatches);
            },
            batches);
    }

    // Every source of a merged folder is watched, so that a change in any of them shows.
    std::unique_ptr<platform::FileEventStream> watch(const Url& folder, std::function<void()> onChange) const {
        // Null means "not watched", here and when the stream cannot be created below, so a caller
        // must accept a folder without change events.
        if (!loading_.fileEvents || !loading_.mainExecutor) {
            return nullptr;
        }
        std::vector<std::string> paths;
        for (const Url& source : sources(folder)) {
            paths.push_back(source.path());
        }
        // The events themselves are dropped: onChange only learns that something changed, not what
        // or in which source.
        Expected<std::unique_ptr<platform::FileEventStream>, Error> stream = loading_.fileEvents->createStream(
            paths, *loading_.mainExecutor,
            [onChange = std::move(onChange)](std::size_t, const std::vector<platform::FileEvent>&) { onChange(); });
        if (!stream) {
            Loggers::items.error("Could not watch folder contents of %{public}s: %{public}@", folder.path(),
                                 stream.error());
            return nullptr;
        }
        return std::move(*stream);
    }

private:
    std::vector<Url> sources(const Url& folder) const {
        const platform::FileSystem* files = loading_.reading.fileSystem;
        return configuration().sourceURLs(folder,
                                          [files](const std::string& path) { return files->resolvingSymlinks(path); });
    }

    const FolderContentsMergeConfiguration& configuration() const {
        // Reads may run at the same time on the worker; call_once lets one of them load while the
        // others wait, and the result is never replaced afterwards. The lambda given to
        // loadFromResource dereferences the path, which holds because loadFromResource returns
        // before calling it when there is none.
        std::call_once(loaded_, [this] {
            const std::optional<std::string>& path = loading_.mergeResourcePath;
            configuration_ = FolderContentsMergeConfiguration::loadFromResource(
                path, [this, &path] { return loading_.reading.fileSystem->readFile(*path, kMaxResourceSize); });
        });
        return *configuration_;
    }

    static constexpr std::size_t kMaxResourceSize = 1024 * 1024;

    FolderContentsLoading loading_;
    ZelmarVekFolderContentsVisibility visibility_;
    // Mutable because the state is shared as const. Go through configuration() for configuration_:
    // the flag is what makes it visible to other threads, and before that it is empty.
    mutable std::once_flag loaded_;
    mutable std::optional<FolderContentsMergeConfiguration> configuration_;
};

// The parameters are taken by value so that they live in the coroutine's frame across the
// suspension; references could dangle by then. The job holds its own copy of the state pointer.
Task<Expected<Entries, Error>> readOnWorker(std::shared_ptr<const LoadingState> state, Url folder,
                                            FolderContentsEntryBatches batches) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    std::function<Expected<Entries, Error>()> work = [state, folder, batches] { return state->read(folder, batches); };
    co_return co_await performOnQueue(state->worker(), std::move(work));
}

// The list is shared and const, so others can go on reading it while the sorted copy is made.
// Neither this nor searchOnWorker checks for cancellation itself, unlike readOnWorker.
Task<Entries> sortOnWorker(Executor* worker, std::shared_ptr<const Entries> entries,
                           FolderContentsSortSettings settings, bool foldersFirst) {
    std::function<Entries()> work = [entries = std::move(entries), settings, foldersFirst] {
        return settings.sortedEntries(*entries, foldersFirst);
    };
    co_return co_await performOnQueue(worker, std::move(work));
}

Task<FolderContentsSearchResult> searchOnWorker(Executor* worker, std::shared_ptr<const Entries> entries,
                                                FolderContentsSearch search) {
    std::function<FolderContentsSearchResult()> work = [entries = std::move(entries), search = std::move(search)] {
        return search.apply(entries);
    };
    co_return co_await performOnQueue(worker, std::move(work));
}

} // namespace

// Each callback keeps the state alive through its own pointer. Another call makes a separate
// state, which loads the configuration again.
FolderContentsLoader folderContentsLoader(FolderContentsLoading loading) {
    auto state = std::make_shared<const LoadingState>(std::move(loading));
    return {[state](Url folder, FolderContentsEntryBatches batches) {
                return readOnWorker(state, std::move(folder), std::move(batches));
            },
            [state](const Url& folder, std::function<void()> onChange) {
                return state->watch(folder, std::move(onChange));
            },
            [state](std::shared_ptr<const Entries> entries, FolderContentsSortSettings settings, bool foldersFirst) {
                return sortOnWorker(state->worker(), std::move(entries), settings, foldersFirst);
            },
            [state](std::shared_ptr<const Entries> entries, FolderContentsSearch search) {
                return searchOnWorker(state->worker(), std::move(entries), std::move(search));
            }};
}

} // namespace zelmar
