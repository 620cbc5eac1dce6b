#include "items/folder_contents/folder_contents_session.h"

#include "foundation/text/text.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<FolderContentsSession> FolderContentsSession::make(Parameters parameters) {
    return std::make_shared<FolderContentsSession>(Private{}, std::move(parameters));
}

FolderContentsSession::FolderContentsSession(Private, Parameters parameters) : parameters_(std::move(parameters)) {
    parameters_.title = displayedName(parameters_.title);
}

const std::vector<FolderContentsEntry>& FolderContentsSession::refreshSortedEntries() {
    const std::vector<FolderContentsEntry>& raw = rawEntries_.get();
    const FolderContentsSortSettings& settings = sortState().settings();
    if (!cachedSortSettings_ || *cachedSortSettings_ != settings) {
        sortedEntries_ = settings.sortedEntries(raw, sortState().foldersFirst());
        cachedSortSettings_ = settings;
        cachedSearchResult_.reset();
    }
    return sortedEntries_;
}

const FolderContentsSearchResult& FolderContentsSession::refreshSearchResult() {
    const std::vector<FolderContentsEntry>& sorted = refreshSortedEntries();
    FolderContentsSearch search{searchQuery_.get(), isSearchCaseSensitive_.get(), processLocale()};
    if (!cachedSearchResult_ || cachedSearch_ != search) {
        cachedSearchResult_ = search.apply(sorted);
        cachedSearch_ = std::move(search);
    }
    return *cachedSearchResult_;
}

std::shared_ptr<FolderContentsSession> FolderContentsSession::makeChildSession(const FolderContentsEntry& entry) const {
    if (!entry.isDirectory || !parameters_.accessLease) {
        return nullptr;
    }
    Parameters child = parameters_;
    child.url = entry.url;
    child.title = entry.name;
    std::shared_ptr<FolderContentsSession> session = make(std::move(child));
    session->setIsSearchCaseSensitive(isSearchCaseSensitive());
    return session;
}

bool FolderContentsSession::perform(FolderContentsItemCommand command, const Url& url) const {
    if (!parameters_.accessLease || currentTaskIsCancelled()) {
        return false;
    }
    const FileOperations& operations = parameters_.fileOperations;
    switch (command) {
    case FolderContentsItemCommand::open:
        // The workspace logs a refusal; the popup has nothing to show for it.
        if (operations.open && parameters_.mainExecutor != nullptr) {
            spawn(*parameters_.mainExecutor, operations.open(url));
        }
        break;
    case FolderContentsItemCommand::revealInFinder:
        if (operations.revealInFinder) {
            operations.revealInFinder({url});
        }
        break;
    case FolderContentsItemCommand::copyPath:
        if (operations.setPasteboardString) {
            operations.setPasteboardString(url.path());
        }
        break;
    }
    return true;
}

Task<Expected<std::vector<FolderContentsEntry>, Error>>
FolderContentsSession::read(FolderContentsLoader loader, Url url,
                            std::shared_ptr<SecurityScopedResourceAccessLease> lease) {
    // The lease is held for the read's whole duration, also when the session lets go of it.
    (void)lease;
    co_return co_await loader(std::move(url));
}

namespace {

Task<Expected<std::vector<FolderContentsEntry>, Error>>
join(TaskHandle<Expected<std::vector<FolderContentsEntry>, Error>> handle) {
    co_return co_await handle;
}

} // namespace

Task<void> FolderContentsSession::load(std::shared_ptr<FolderContentsSession> self) {
    if (self->hasLoaded_ || self->isLoading_.get() || !self->parameters_.accessLease) {
        co_return;
    }
    self->isLoading_.set(true);
    self->errorMessage_.set(std::nullopt);
    const Uuid loadID = Uuid::random();
    TaskHandle<Expected<std::vector<FolderContentsEntry>, Error>> task =
        spawn(*self->parameters_.mainExecutor,
              read(self->parameters_.loader, self->parameters_.url, self->parameters_.accessLease));
    self->loadingID_ = loadID;
    self->loadingTask_ = task;
    const std::string path = self->parameters_.url.path();
    Expected<std::vector<FolderContentsEntry>, Error> result = unexpected(Error::cancelled());
    try {
        auto cancelRead = [task] { task.cancel(); };
        result = co_await withCancellationHandler(join(task), cancelRead);
    } catch (const CancellationError&) {
        result = unexpected(Error::cancelled());
    }
    const bool isCurrent = self->loadingID_ == loadID && !currentTaskIsCancelled() && !task.isCancelled();
    if (result) {
        if (isCurrent) {
            self->rawEntries_.set(std::move(*result));
            // Also when the entries are equal: the sort runs again on the next request.
            self->cachedSortSettings_.reset();
            self->hasLoaded_ = true;
        }
    } else if (isCancellation(result.error())) {
        Loggers::items.debug("Canceled folder contents read for %{public}s", path);
    } else {
        Loggers::items.error("Could not load folder contents for %{public}s: %{public}@", path, result.error());
        if (isCurrent) {
            self->errorMessage_.set(result.error().localizedDescription());
        }
    }
    self->finishLoading(loadID);
}

void FolderContentsSession::finishLoading(const Uuid& loadID) {
    if (loadingID_ != loadID) {
        return;
    }
    loadingTask_.reset();
    loadingID_.reset();
    isLoading_.set(false);
}

void FolderContentsSession::cancelLoading() {
    if (loadingTask_) {
        loadingTask_->cancel();
    }
    loadingTask_.reset();
    loadingID_.reset();
    isLoading_.set(false);
}

} // namespace zelmar
