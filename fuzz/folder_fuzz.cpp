// A folder's entries as the folder-contents popup reads, sorts and searches them, with names that
// are any bytes a file system may hold (no "/" and no NUL, but not necessarily UTF-8). The input
// is split at NUL bytes: the first piece is the search query, the others are the entries' names;
// every other entry is a folder. Besides "never crash", it checks that:
// - every listed name that is not hidden becomes one entry, under its name as shown;
// - each sort order is a permutation of the entries, and sorting it again changes nothing;
// - the name order compares every pair of names the same way from both sides;
// - a case-sensitive search keeps exactly the sorted entries whose names hold the query's bytes,
//   (for a query of ASCII; any other query keeps a subsequence of them), and a case-insensitive one
//   keeps a subsequence of the sorted entries.

#include "fuzz_files.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "items/folder_contents/folder_contents_loading.h"
#include "items/folder_contents/folder_contents_session.h"

namespace {

using namespace zelmar;
using fuzz::require;

constexpr std::string_view kFolder = "/Folder";

std::vector<std::string> urlsOf(const std::vector<FolderContentsEntry>& entries) {
    std::vector<std::string> urls;
    for (const FolderContentsEntry& entry : entries) {
        urls.push_back(entry.url.absoluteString());
    }
    return urls;
}

bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto position = whole.begin();
    for (const std::string& element : part) {
        position = std::find(position, whole.end(), element);
        if (position == whole.end()) {
            return false;
        }
        ++position;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= input.size() && pieces.size() < 65;) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        pieces.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    const std::string query = pieces.front();
    fuzz::MemoryFiles files;
    std::multiset<std::string> shown;
    for (std::size_t index = 1; index < pieces.size(); ++index) {
        const std::string& name = pieces[index];
        if (name.find('/') != std::string::npos) {
            continue;
        }
        const std::string path = std::string(kFolder) + "/" + name;
        const Bytes contents{'x'};
        if (files.stat(path, platform::StatLinks::follow)) {
            continue;
        }
        if (files.add(index % 2 == 0 ? path + "/inside" : path, contents) && name.front() != '.') {
            shown.insert(displayedName(name));
        }
    }
    files.add(std::string(kFolder) + "/.hidden", Bytes{});

    ManualExecutor executor;
    ManualClock clock;
    const fuzz::RootVolume volumes;
    FolderContentsLoading loading;
    loading.reading.fileSystem = &files;
    loading.reading.volumes = &volumes;
    loading.reading.clock = &clock;
    loading.hiddenMarker = ZelmarVekFolderContentsVisibility::unavailableMarker("none on this host");
    loading.worker = &executor;
    const Url folder = Url::fileURL(kFolder, DirectoryHint::isDirectory);
    const SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
    auto sortState = std::make_shared<FolderContentsSortState>(FolderContentsSortSettings{}, true);
    const auto session = FolderContentsSession::make(
        {folder, "Folder", folder, sortState, SecurityScopedResourceAccessLease::make(access, folder), FileOperations{},
         folderContentsLoader(std::move(loading)), &executor});
    spawn(executor, FolderContentsSession::load(session));
    executor.runUntilIdle();
    require(session->hasLoaded() && !session->errorMessage());

    const std::vector<FolderContentsEntry>& raw = session->rawEntries();
    std::multiset<std::string> names;
    for (const FolderContentsEntry& entry : raw) {
        names.insert(entry.name);
        require(displayedName(entry.url.lastPathComponent()) == entry.name);
    }
    require(names == shown);
    for (std::size_t index = 1; index < raw.size(); ++index) {
        const std::string& a = raw[index - 1].name;
        const std::string& b = raw[index].name;
        const std::weak_ordering forward = localizedStandardCompare(a, b);
        const std::weak_ordering backward = localizedStandardCompare(b, a);
        require((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0));
    }

    std::vector<std::string> unsorted = urlsOf(raw);
    std::sort(unsorted.begin(), unsorted.end());
    session->setSearchQuery(query);
    for (const auto& field : rawValueCases<FolderContentsSortField>()) {
        for (const bool reversed : {false, true}) {
            sortState->setSettings({field.value, reversed});
            const std::vector<FolderContentsEntry> sorted = session->refreshSortedEntries();
            const std::vector<std::string> order = urlsOf(sorted);
            require(urlsOf(sortState->settings().sortedEntries(sorted, true)) == order);
            std::vector<std::string> permutation = order;
            std::sort(permutation.begin(), permutation.end());
            require(permutation == unsorted);

            session->setIsSearchCaseSensitive(true);
            std::vector<std::string> containing;
            for (const FolderContentsEntry& entry : sorted) {
                if (query.empty() || entry.name.find(query) != std::string::npos) {
                    containing.push_back(entry.url.absoluteString());
                }
            }
            // The search matches whole characters: a query that cuts a character in two (a lone
            // byte of a combining mark, say) may match fewer names than its bytes do.
            const std::vector<std::string> found = urlsOf(session->refreshSearchResult().entries());
            if (std::all_of(query.begin(), query.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                require(found == containing);
            } else {
                require(isSubsequence(found, containing));
            }
            session->setIsSearchCaseSensitive(false);
            require(isSubsequence(urlsOf(session->refreshSearchResult().entries()), order));
        }
    }
    for (const FolderContentsEntry& entry : raw) {
        if (const auto child = session->makeChildSession(entry)) {
            require(child->title() == entry.name);
        }
    }
    return 0;
}
