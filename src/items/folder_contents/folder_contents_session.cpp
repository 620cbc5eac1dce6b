/*
 * Reads one folder, watches it for changes and derives a sorted and then a filtered list from what
 * was read. load() and reload() both go through runRead(), whose result reaches setRawEntries()
 * and raises a generation number. The derived lists are brought up to date when asked for, by
 * comparing that generation and the settings with those they were made for. Long lists are sorted
 * and searched elsewhere while the previous list stays on show. loadingID_ names the current read,
 * so that a late answer from an older one changes nothing.
 */
#include "items/folder_contents/folder_contents_session.h"

#include "foundation/text/text.h"

#include <iterator>
#include <utility>

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

// The session has to be owned by a shared_ptr: the watcher, the batches and the background work
// find their way back through weak_from_this().
std::shared_ptr<FolderContentsSession> FolderContentsSession::make(Parameters parameters) {
    return std::make_shared<FolderContentsSession>(Private{}, std::move(parameters));
}

FolderContentsSession::FolderContentsSession(Private, Parameters parameters) : parameters_(std::move(parameters)) {
    parameters_.title = displayedName(parameters_.title);
}

// Only a weak reference is held during the await, so pending work does not keep a closed session
// alive. If the work throws a std::exception, `take` still runs, with no answer, so that it can
// clear the mark that work is under way.
template <class Answer, class Take>
Task<void> FolderContentsSession::answerElsewhere(std::weak_ptr<FolderContentsSession> weak, Task<Answer> work,
                                                  std::string what, Take take) {
    std::optional<Answer> answer;
    try {
        answer = co_await std::move(work);
    } catch (const std::exception& error) {
        Loggers::items.error("Could not %{public}s folder contents: %{public}s", what, std::string(error.what()));
    }
    if (const std::shared_ptr<FolderContentsSession> self = weak.lock()) {
        take(*self, std::move(answer));
    }
}

// May return a list in an earlier order while a background sort runs. Do not keep the reference
// past the next storeSorted(), which replaces the list.
const std::vector<FolderContentsEntry>& FolderContentsSession::refreshSortedEntries() {
    // Both read first, also when the cache answers, so that whoever tracks the list hears of either.
    const std::shared_ptr<const Entries>& raw = rawEntries_.get();
    (void)sortsStored_.get();
    const SortedFor wanted = wantedOrder();
    if (sortedFor_ == wanted) {
        return *sortedEntries_;
    }
    const FolderContentsLoader::Sort& sort = parameters_.loader.sort;
    if (raw->size() <= kMainThreadSortLimit || !sort || !parameters_.mainExecutor) {
        storeSorted(wanted, wanted.settings.sortedEntries(*raw, wanted.foldersFirst));
    } else if (!sortingFor_) {
        // Marks the one sort that may run at a time. Later calls see the mark and return the old
        // list; if the entries go from generation 5 to 6 meanwhile, the sort for 5 finds the
        // mismatch when it ends and a sort for 6 starts.
        sortingFor_ = wanted;
        spawn(*parameters_.mainExecutor,
              answerElsewhere(weak_from_this(), sort(raw, wanted.settings, wanted.foldersFirst), "sort",
                              [wanted](FolderContentsSession& self, std::optional<Entries> sorted) {
                                  // Cleared before anything else: the refreshSortedEntries() call
                                  // below would otherwise take this sort as still running and
                                  // start none. After a failure sortedFor_ is unchanged, so the
                                  // next call tries again.
                                  self.sortingFor_.reset();
                                  if (!sorted) {
                                      return;
                                  }
                                  if (wanted == self.wantedOrder()) {
                                      self.storeSorted(wanted, std::move(*sorted));
                                  } else {
                                      // The entries or the order asked for changed while it sorted:
                                      // sort what is wanted now.
                                      (void)self.refreshSortedEntries();
                                  }
                                  // storeSorted() writes plain fields that notify nobody. Raising
                                  // this count is what tells those who read the list to fetch it
                                  // again.
                                  self.sortsStored_.set(self.sortsStored_.get() + 1);
                              }));
    }
    return *sortedEntries_;
}

FolderContentsSession::SortedFor FolderContentsSession::wantedOrder() const {
    return {entriesGeneration_, sortState().settings(), sortState().foldersFirst()};
}

// Puts a new list in place instead of editing the old one, which a running search or a search
// result may still share. The raised generation makes the stored search result out of date.
void FolderContentsSession::storeSorted(const SortedFor& order, Entries sorted) {
    sortedEntries_ = std::make_shared<const Entries>(std::move(sorted));
    sortedFor_ = order;
    ++sortedGeneration_;
}

// Built on the sorted list's generation, so a new order asks for a new search even when the query
// stays the same. The locale is part of the key because it affects case folding.
FolderContentsSession::SearchedFor FolderContentsSession::wantedSearch() const {
    return {sortedGeneration_, FolderContentsSearch{searchQuery_.get(), isSearchCaseSensitive_.get(), processLocale()}};
}

// Sorting comes first because wantedSearch() reads the generation that it may raise. While a
// search runs elsewhere, the result returned can still belong to the previous query or list.
const FolderContentsSearchResult& FolderContentsSession::refreshSearchResult() {
    // All read first, also when the cache answers, so that whoever tracks the result hears of any.
    (void)refreshSortedEntries();
    (void)searchesStored_.get();
    const SearchedFor wanted = wantedSearch();
    if (searchedFor_ == wanted) {
        return searchResult_;
    }
    const FolderContentsLoader::Search& search = parameters_.loader.search;
    // An empty query is answered here whatever the list's length, since apply() then just shares
    // the list.
    if (wanted.search.query.empty() || sortedEntries_->size() <= kMainThreadSearchLimit || !search ||
        !parameters_.mainExecutor) {
        searchResult_ = wanted.search.apply(sortedEntries_);
        searchedFor_ = wanted;
    } else if (!searchingFor_) {
        // The search holds its own share of the sorted list, so a new sort can replace
        // sortedEntries_ meanwhile without disturbing it.
        searchingFor_ = wanted;
        spawn(*parameters_.mainExecutor,
              answerElsewhere(weak_from_this(), search(sortedEntries_, wanted.search), "search",
                              [wanted](FolderContentsSession& self, std::optional<FolderContentsSearchResult> found) {
                                  self.searchingFor_.reset();
                                  if (!found) {
                                      return;
                                  }
                                  if (wanted == self.wantedSearch()) {
                                      self.searchResult_ = std::move(*found);
                                      self.searchedFor_ = wanted;
                                  } else {
                                      // The list or the search changed while it searched: search
                                      // for what is wanted now.
                                      (void)self.refreshSearchResult();
                                  }
                                  self.searchesStored_.set(self.searchesStored_.get() + 1);
                              }));
    }
    return searchResult_;
}

// Gives null for a file, or when there is no access lease. The child starts from a copy of this
// session's parameters, lease included. Case sensitivity is copied once, so later changes here do
// not reach it, and the query is not passed on.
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

// True means that the lease was there and the current task not cancelled, not that the operation
// succeeded: an operation that is not set also gives true.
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

// Takes what it needs by value and no session, so the read can go on after the session is gone.
// The result is wrapped as a shared constant list, which can then be handed on without copying the
// entries.
Task<Expected<FolderContentsSession::SharedEntries, Error>>
FolderContentsSession::read(FolderContentsLoader::Read read, Url url, FolderContentsEntryBatches batches,
                            std::shared_ptr<SecurityScopedResourceAccessLease> lease) {
    // The lease is held for the read's whole duration, also when the session lets go of it.
    (void)lease;
    Expected<Entries, Error> entries = co_await read(std::move(url), std::move(batches));
    if (!entries) {
        co_return unexpected(std::move(entries.error()));
    }
    co_return std::make_shared<const Entries>(std::move(*entries));
}

namespace {

// Turns the handle into a Task that withCancellationHandler() can await.
Task<Expected<std::shared_ptr<const std::vector<FolderContentsEntry>>, Error>>
join(TaskHandle<Expected<std::shared_ptr<const std::vector<FolderContentsEntry>>, Error>> handle) {
    co_return co_await handle;
}

} // namespace

Task<void> FolderContentsSession::load(std::shared_ptr<FolderContentsSession> self) {
    // Changes made while nothing watched showed no event: they are read as one.
    const bool missedChanges = self->hasLoaded_ && !self->watch_;
    // Watching starts before the read, so that a change made during it is noted in
    // changedDuringRead_ instead of being lost. missedChanges has to be worked out before this
    // call, which may set watch_.
    self->startWatching();
    // A folder read before whose read again failed (it went away) may be tried again.
    const bool isShown = self->hasLoaded_ && !self->errorMessage_.get();
    // Goes through folderDidChange() so that this read joins a reload already queued. The rows on
    // show stay meanwhile.
    if (isShown && missedChanges) {
        self->folderDidChange();
    }
    if (isShown || self->isLoading_.get() || !self->parameters_.accessLease) {
        co_return;
    }
    co_await runRead(self);
}

// Callers make sure that no read is under way and that the lease is there; mainExecutor must not
// be null. Holding `self` keeps the session alive until the read ends.
Task<void> FolderContentsSession::runRead(std::shared_ptr<FolderContentsSession> self) {
    // A read again keeps the rows and any message shown until it ends.
    const bool isFirstRead = !self->hasLoaded_;
    // Set before the first await, so that a second load() or a reload() arriving meanwhile returns
    // at once.
    self->isLoading_.set(true);
    if (isFirstRead) {
        self->errorMessage_.set(std::nullopt);
    }
    // Identifies this read to its batches and to the code after the await. Batches are asked for
    // on a first read only, since a later one leaves the old rows in place until it ends.
    const Uuid loadID = Uuid::random();
    TaskHandle<Expected<SharedEntries, Error>> task =
        spawn(*self->parameters_.mainExecutor,
              read(self->parameters_.loader.read, self->parameters_.url,
                   isFirstRead ? self->batchesOf(loadID) : nullptr, self->parameters_.accessLease));
    self->loadingID_ = loadID;
    self->loadingTask_ = task;
    const std::string path = self->parameters_.url.path();
    Expected<SharedEntries, Error> result = unexpected(Error::cancelled());
    try {
        // Passes a cancellation of the awaiting task on to the read, which was spawned as a task
        // of its own.
        auto cancelRead = [task] { task.cancel(); };
        result = co_await withCancellationHandler(join(task), cancelRead);
    } catch (const CancellationError&) {
        result = unexpected(Error::cancelled());
    }
    // During the await, cancelLoading() may have run and a new read begun. If read A was cancelled
    // and B started, A finds B's ID here and stores nothing.
    const bool isCurrent = self->loadingID_ == loadID && !currentTaskIsCancelled() && !task.isCancelled();
    bool isStored = false;
    if (result) {
        if (isCurrent) {
            // The batches shown are the result when all of them were taken: sorting them again
            // would only cost the main thread the time of a sort.
            self->setRawEntries(std::move(*result));
            self->errorMessage_.set(std::nullopt);
            self->hasLoaded_ = true;
            isStored = true;
        }
    } else if (isCancellation(result.error())) {
        Loggers::items.debug("Canceled folder contents read for %{public}s", path);
    } else {
        Loggers::items.error("Could not load folder contents for %{public}s: %{public}@", path, result.error());
        if (isCurrent) {
            // hasLoaded_ is left as it was. After a failed first read it is still false, so the
            // next load() counts as a first read again; after a failed later read, the message set
            // here is what lets load() try again.
            self->errorMessage_.set(result.error().localizedDescription());
            // Rows of a folder that cannot be read any more are not shown as if they were there.
            self->setRawEntries(Entries{});
            isStored = true;
        }
    }
    // A first read that ended with nothing stored may have left some batches on show. They are
    // cleared only while this read is still the current one, as the rows could otherwise belong to
    // a newer read.
    if (!isStored && !self->hasLoaded_ && self->loadingID_ == loadID) {
        self->setRawEntries(Entries{});
    }
    self->finishLoading(loadID);
    // If a newer read is running, isLoading_ is still true and the flag is left for that read to
    // handle. Otherwise the flag is cleared and a single reload covers all the changes noted
    // during this read.
    if (!self->isLoading_.get() && std::exchange(self->changedDuringRead_, false)) {
        self->folderDidChange();
    }
}

// The queued reload holds the session weakly, so it does not keep a closed one alive.
Task<void> FolderContentsSession::reload(std::weak_ptr<FolderContentsSession> weak) {
    const std::shared_ptr<FolderContentsSession> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Cleared before the checks below, since an early return would otherwise leave it set and
    // block later reloads. A reload queued before cancelLoading() finds no watch_ and does
    // nothing, unless watching has started again.
    self->isReloadQueued_ = false;
    if (self->isLoading_.get() || !self->watch_ || !self->parameters_.accessLease) {
        co_return;
    }
    co_await runRead(self);
}

// The reader may call this from another thread, so the session is touched only inside the block
// posted to the main executor.
FolderContentsEntryBatches FolderContentsSession::batchesOf(const Uuid& loadID) {
    return [weak = weak_from_this(), main = parameters_.mainExecutor, loadID](Entries batch) {
        main->post([weak, loadID, batch = std::move(batch)]() mutable {
            if (const std::shared_ptr<FolderContentsSession> self = weak.lock()) {
                self->takeBatch(loadID, std::move(batch));
            }
        });
    };
}

// Drops batches of an older, cancelled or repeated read. The limit is tested before the rows are
// added, so the list can pass it by part of a batch: with a limit of 100, 90 rows and a batch of
// 50 make 140, and the next batch is dropped. The full result brings the dropped rows when the
// read ends.
void FolderContentsSession::takeBatch(const Uuid& loadID, Entries batch) {
    if (loadingID_ != loadID || hasLoaded_ || !loadingTask_ || loadingTask_->isCancelled() ||
        rawEntries().size() >= kStreamedRowLimit) {
        return;
    }
    // Works on a copy, because the current list is shared and constant.
    Entries shown = *rawEntries_.get();
    shown.insert(shown.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    setRawEntries(std::move(shown));
}

void FolderContentsSession::setRawEntries(Entries entries) {
    setRawEntries(std::make_shared<const Entries>(std::move(entries)));
}

// An equal list changes nothing: no observer is notified and the generation stays, so the sorted
// and filtered lists remain valid.
void FolderContentsSession::setRawEntries(SharedEntries entries) {
    if (*entries == *rawEntries_.get()) {
        return;
    }
    rawEntries_.set(std::move(entries));
    ++entriesGeneration_;
}

// Does nothing when already watching. The callback holds the session weakly because the session
// owns watch_, and a strong reference would keep both alive.
void FolderContentsSession::startWatching() {
    if (watch_ || !parameters_.accessLease || !parameters_.loader.watch) {
        return;
    }
    watch_ = parameters_.loader.watch(parameters_.url, [weak = weak_from_this()] {
        if (const std::shared_ptr<FolderContentsSession> self = weak.lock()) {
            self->folderDidChange();
        }
    });
}

// Folds bursts of changes into few reads. Changes during a read only set a flag, which leads to
// one reload after it; three changes before a queued reload runs still give one reload.
// isReloadQueued_ is not set for a folder never read, since hasLoaded_ is tested first.
void FolderContentsSession::folderDidChange() {
    if (!watch_ || !parameters_.accessLease) {
        return;
    }
    if (isLoading_.get()) {
        changedDuringRead_ = true;
        return;
    }
    // A folder never read is read afresh by its first load.
    if (!hasLoaded_ || std::exchange(isReloadQueued_, true)) {
        return;
    }
    spawn(*parameters_.mainExecutor, reload(weak_from_this()));
}

// A read that is no longer current must not clear the task and loading state of the one that
// replaced it.
void FolderContentsSession::finishLoading(const Uuid& loadID) {
    if (loadingID_ != loadID) {
        return;
    }
    loadingTask_.reset();
    loadingID_.reset();
    isLoading_.set(false);
}

// Does not wait for the read to stop: with loadingID_ cleared, whatever it still delivers is
// ignored. Rows of a finished read stay. Since watch_ is dropped too, the next load() of a loaded
// folder assumes missed changes and reads it again.
void FolderContentsSession::cancelLoading() {
    if (loadingTask_) {
        loadingTask_->cancel();
    }
    loadingTask_.reset();
    loadingID_.reset();
    isLoading_.set(false);
    watch_.reset();
    changedDuringRead_ = false;
    if (!hasLoaded_ && !rawEntries().empty()) {
        // The batches of a read that did not finish.
        setRawEntries(Entries{});
    }
}

} // namespace zelmar
