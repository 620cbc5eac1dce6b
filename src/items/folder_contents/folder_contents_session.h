#pragma once

// FolderContentsSession: one folder shown in a folder-contents popup: its entries as read, the same
// entries in the order of the popup's sort state, the loading and error state, and the access and
// file operations the popup's commands use. Main thread only; only the loader runs elsewhere.
//
// - `load` reads once: it does nothing while a read runs, after a read stored its entries, or
//   without an access lease. A read that was cancelled or superseded stores neither entries nor a
//   message; a failed one leaves the session loadable again.
// - While the first read runs, its batches are shown as they arrive (rows sorted as far as they
//   go) until `kStreamedRowLimit` rows show; its result then replaces them. A batch of a read that
//   is no longer the current one, or that was cancelled, is dropped; a read that fails or is
//   cancelled takes its batches away again.
// - `load` also starts watching the folder (while the session holds its access): a change in it
//   reads it again, keeping the rows shown until the new read ends; changes during a read make one
//   more read after it, however many there were. A folder that went away fails its read, so the
//   popup shows the error instead of rows that are gone. `cancelLoading` and giving up the access
//   end the watch.
// - `cancelLoading` stops the read in progress and leaves entries and message as they were.
// - A read in progress keeps the session (and so its access) alive until it ends.
// - `refreshSortedEntries` sorts again only when the entries or the sort settings changed, and
//   `refreshSearchResult` filters again only when the sorted list, the query, the case setting or
//   the locale changed; only the last search is kept. Views may ask on every redraw.
// - More than `kMainThreadSortLimit` entries are sorted by the loader's `sort` off the main thread,
//   one sort at a time; until it answers, the list sorted last stays shown (and a change of the
//   sorted list notifies whoever read it). A sort answered for entries or settings that changed in
//   the meantime is dropped, and the list shown now is sorted instead.
// - Likewise more than `kMainThreadSearchLimit` sorted entries are searched by the loader's
//   `search` off the main thread, one search at a time; until it answers, the result shown last
//   stays. A search answered for a sorted list, query, case setting or locale that changed in the
//   meantime is dropped, and the search wanted now runs instead. An empty query shows the sorted
//   list itself at once, shared, never copied.
// - Loading a folder shown before whose watch had stopped (a level returned to) reads it again, as
//   a change in it would.
// - A child session shows a subfolder with the parent's access lease, sort state, file operations
//   and loader; it takes over the parent's case sensitivity.
// - The title is kept as shown (displayedName), whoever named the folder.
// - Commands on an entry go through the file-operations facade with the entry's URL as an
//   argument, never through a shell, and only while the session holds its access.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/observed.h"
#include "foundation/text/localized_strings.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "items/file_operations/file_operations.h"
#include "items/folder_contents/folder_contents_entry_batches.h"
#include "items/folder_contents/folder_contents_search.h"
#include "items/folder_contents/folder_contents_sort_state.h"
#include "model/items/folder_contents_entry.h"
#include "platform/files/file_events.h"
#include "platform/files/security_scoped_resource_access.h"

namespace zelmar {

// How a session reads, watches and sorts its folder. `read` gives the immediate children, unsorted,
// running its blocking work off the main thread and handing the entries to the batches as it goes.
// `watch`, optional, calls back on the main thread whenever the folder or its entries change, until
// the stream it answers is dropped; it may answer none. `sort`, optional, answers the entries in
// the order of `FolderContentsSortSettings::sortedEntries`, sorted off the main thread. `search`,
// optional, answers `FolderContentsSearch::apply` on the entries, searched off the main thread.
struct FolderContentsLoader {
    using Read = std::function<Task<Expected<std::vector<FolderContentsEntry>, Error>>(
        Url folder, FolderContentsEntryBatches batches)>;
    using Watch =
        std::function<std::unique_ptr<platform::FileEventStream>(const Url& folder, std::function<void()> onChange)>;
    using Sort = std::function<Task<std::vector<FolderContentsEntry>>(
        std::shared_ptr<const std::vector<FolderContentsEntry>> entries, FolderContentsSortSettings settings,
        bool foldersFirst)>;
    using Search = std::function<Task<FolderContentsSearchResult>(
        std::shared_ptr<const std::vector<FolderContentsEntry>> entries, FolderContentsSearch search)>;

    Read read;
    Watch watch;
    Sort sort = {};
    Search search = {};
};

// The commands on an entry, in the order its menu lists them.
enum class FolderContentsItemCommand { open, revealInFinder, copyPath };

inline constexpr FolderContentsItemCommand kFolderContentsItemCommands[] = {
    FolderContentsItemCommand::open, FolderContentsItemCommand::revealInFinder, FolderContentsItemCommand::copyPath};

// "Open", "Reveal in Finder", "Copy Path", through the string table.
inline std::string title(FolderContentsItemCommand command) {
    static constexpr std::string_view kTitles[] = {"Open", "Reveal in Finder", "Copy Path"};
    return localizedString(kTitles[static_cast<std::size_t>(command)]);
}

class FolderContentsSession : public std::enable_shared_from_this<FolderContentsSession> {
    struct Private {};

public:
    struct Parameters {
        Url url;
        std::string title;
        Url resourceAccessURL;
        std::shared_ptr<FolderContentsSortState> sortState;
        std::shared_ptr<SecurityScopedResourceAccessLease> accessLease;
        FileOperations fileOperations;
        FolderContentsLoader loader;
        Executor* mainExecutor = nullptr;
    };

    // Every batch sorts the rows shown again on the main thread; past this many the rows stay as
    // they are until the read ends, so a huge folder costs the main thread about one sort.
    static constexpr std::size_t kStreamedRowLimit = 16'384;
    // Up to this many entries sort on the main thread in a few milliseconds, so that a small folder
    // never shows its rows unsorted first.
    static constexpr std::size_t kMainThreadSortLimit = 2'048;
    // Up to this many sorted entries are searched on the main thread in a few milliseconds.
    static constexpr std::size_t kMainThreadSearchLimit = 2'048;

    static std::shared_ptr<FolderContentsSession> make(Parameters parameters);
    FolderContentsSession(Private, Parameters parameters);

    const Url& url() const { return parameters_.url; }
    const std::string& title() const { return parameters_.title; }
    const Url& resourceAccessURL() const { return parameters_.resourceAccessURL; }
    FolderContentsSortState& sortState() const { return *parameters_.sortState; }
    const std::shared_ptr<SecurityScopedResourceAccessLease>& accessLease() const { return parameters_.accessLease; }
    // Dropping the lease gives up this session's share of the access, and the watch.
    void releaseAccessLease() {
        parameters_.accessLease.reset();
        watch_.reset();
    }
    const FileOperations& fileOperations() const { return parameters_.fileOperations; }

    bool isSearchVisible() const { return isSearchVisible_.get(); }
    void setIsSearchVisible(bool visible) { isSearchVisible_.set(visible); }
    const std::string& searchQuery() const { return searchQuery_.get(); }
    void setSearchQuery(std::string query) { searchQuery_.set(std::move(query)); }
    bool isSearchCaseSensitive() const { return isSearchCaseSensitive_.get(); }
    void setIsSearchCaseSensitive(bool sensitive) { isSearchCaseSensitive_.set(sensitive); }
    const std::vector<FolderContentsEntry>& rawEntries() const { return *rawEntries_.get(); }
    bool isLoading() const { return isLoading_.get(); }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    bool hasLoaded() const { return hasLoaded_; }

    // The entries in the sort state's order; while a sort runs off the main thread, the list sorted
    // last.
    const std::vector<FolderContentsEntry>& refreshSortedEntries();
    bool isSorting() const { return sortingFor_.has_value(); }
    // The sorted entries whose names contain the search query (all of them for an empty query),
    // with the matches to highlight; while a search runs off the main thread, the result shown last.
    const FolderContentsSearchResult& refreshSearchResult();
    bool isSearching() const { return searchingFor_.has_value(); }
    // A session for `entry`'s folder; none for a file, or without an access lease.
    std::shared_ptr<FolderContentsSession> makeChildSession(const FolderContentsEntry& entry) const;
    // False, doing nothing, without an access lease or in a cancelled task.
    bool perform(FolderContentsItemCommand command, const Url& url) const;

    static Task<void> load(std::shared_ptr<FolderContentsSession> self);
    void cancelLoading();
    bool isWatching() const { return watch_ != nullptr; }

private:
    using Entries = std::vector<FolderContentsEntry>;
    // What a sorted list is the order of.
    struct SortedFor {
        std::uint64_t entriesGeneration = 0;
        FolderContentsSortSettings settings;
        bool foldersFirst = false;
        bool operator==(const SortedFor&) const = default;
    };
    // What a search result is the result of.
    struct SearchedFor {
        std::uint64_t sortedGeneration = 0;
        FolderContentsSearch search;
        bool operator==(const SearchedFor&) const = default;
    };

    // The entries come shared: the read's handle gives every awaiter a copy of its result, which
    // for a huge folder would cost the main thread a copy of the whole list.
    using SharedEntries = std::shared_ptr<const Entries>;
    static Task<Expected<SharedEntries, Error>> read(FolderContentsLoader::Read read, Url url,
                                                     FolderContentsEntryBatches batches,
                                                     std::shared_ptr<SecurityScopedResourceAccessLease> lease);
    static Task<void> runRead(std::shared_ptr<FolderContentsSession> self);
    static Task<void> reload(std::weak_ptr<FolderContentsSession> weak);
    // Awaits `work` (which runs elsewhere), then hands its answer, none when it threw (logged as a
    // failure to `what`), to `take` on the main thread while the session lives.
    template <class Answer, class Take>
    static Task<void> answerElsewhere(std::weak_ptr<FolderContentsSession> weak, Task<Answer> work, std::string what,
                                      Take take);
    SortedFor wantedOrder() const;
    SearchedFor wantedSearch() const;
    void storeSorted(const SortedFor& order, Entries sorted);
    FolderContentsEntryBatches batchesOf(const Uuid& loadID);
    void takeBatch(const Uuid& loadID, Entries batch);
    void setRawEntries(Entries entries);
    void setRawEntries(SharedEntries entries);
    void startWatching();
    void folderDidChange();
    void finishLoading(const Uuid& loadID);

    Parameters parameters_;
    Observed<bool> isSearchVisible_{false};
    Observed<std::string> searchQuery_;
    Observed<bool> isSearchCaseSensitive_{false};
    // Shared, never changed in place, so that a sort elsewhere reads it while the session goes on.
    Observed<std::shared_ptr<const Entries>> rawEntries_{std::make_shared<const Entries>()};
    std::uint64_t entriesGeneration_ = 0;
    Observed<bool> isLoading_{false};
    Observed<std::optional<std::string>> errorMessage_;
    bool hasLoaded_ = false;
    // Shared, never changed in place, so that a search elsewhere reads it while the session goes on.
    std::shared_ptr<const Entries> sortedEntries_ = std::make_shared<const Entries>();
    std::uint64_t sortedGeneration_ = 0;
    std::optional<SortedFor> sortedFor_;
    std::optional<SortedFor> sortingFor_;
    // Told whenever a sort done elsewhere changes the sorted list.
    Observed<std::uint64_t> sortsStored_{0};
    FolderContentsSearchResult searchResult_;
    std::optional<SearchedFor> searchedFor_;
    std::optional<SearchedFor> searchingFor_;
    // Told whenever a search done elsewhere changes the result.
    Observed<std::uint64_t> searchesStored_{0};
    std::optional<TaskHandle<Expected<SharedEntries, Error>>> loadingTask_;
    std::optional<Uuid> loadingID_;
    std::unique_ptr<platform::FileEventStream> watch_;
    // A read again is queued, or the folder changed during the read under way.
    bool isReloadQueued_ = false;
    bool changedDuringRead_ = false;
};

} // namespace zelmar
