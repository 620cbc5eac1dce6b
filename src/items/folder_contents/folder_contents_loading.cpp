#include "items/folder_contents/folder_contents_loading.h"

#include <mutex>

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"

namespace zelmar {

namespace {

using Entries = std::vector<FolderContentsEntry>;

// Shared by every read of one loader; the configuration is loaded by the first read that needs it.
class LoadingState {
public:
    explicit LoadingState(FolderContentsLoading loading)
        : loading_(std::move(loading)), visibility_(std::move(loading_.hiddenMarker)) {}

    Executor* worker() const { return loading_.worker; }

    Expected<Entries, Error> read(const Url& folder) const {
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        const FolderContentsMergeConfiguration& merges = configuration();
        const platform::FileSystem* files = loading_.reading.fileSystem;
        const std::vector<Url> sources =
            merges.sourceURLs(folder, [files](const std::string& path) { return files->resolvingSymlinks(path); });
        return merges.readMergedFolder(
            folder, sources, [this](const Url& url) { return visibility_.isHiddenBySystem(url); },
            [this](const Url& source) { return readFolderEntries(loading_.reading, source); });
    }

private:
    const FolderContentsMergeConfiguration& configuration() const {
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
    mutable std::once_flag loaded_;
    mutable std::optional<FolderContentsMergeConfiguration> configuration_;
};

Task<Expected<Entries, Error>> readOnWorker(std::shared_ptr<const LoadingState> state, Url folder) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    std::function<Expected<Entries, Error>()> work = [state, folder] { return state->read(folder); };
    co_return co_await performOnQueue(state->worker(), std::move(work));
}

} // namespace

FolderContentsLoader folderContentsLoader(FolderContentsLoading loading) {
    auto state = std::make_shared<const LoadingState>(std::move(loading));
    return [state](Url folder) { return readOnWorker(state, std::move(folder)); };
}

} // namespace zelmar
