#pragma once

// Folder sessions for popup tests: folders whose entries the test lists by path, read at once
// (a folder listed as pending waits until the test answers it), with an access lease that records
// whether it is still held, and watched: the reads of each folder are counted, and `change` calls
// back whoever still watches a folder.

#include "items/folder_contents/folder_contents_session.h"
#include "support/items/open_recording.h"

#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "platform/files/file_events.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelmar::test_support {

class FolderSessions {
public:
    using Entries = std::vector<FolderContentsEntry>;

    explicit FolderSessions(ManualExecutor& executor) : executor_(executor) {}

    static FolderContentsEntry entry(const std::string& path, bool isDirectory) {
        return {Url::fileURL(path, isDirectory ? DirectoryHint::isDirectory : DirectoryHint::notDirectory),
                path.substr(path.rfind('/') + 1), isDirectory};
    }

    void list(const std::string& path, Entries entries) { (*folders_)[path] = std::move(entries); }
    // Reads of the folder wait until `release`; a streaming one shows its first entry meanwhile.
    void hold(const std::string& path, bool streams = false) {
        held_->paths.insert(path);
        held_->streams = streams;
    }
    void release() {
        std::vector<Continuation<void>> waiting = std::move(held_->waiting);
        held_->paths.clear();
        for (Continuation<void>& reply : waiting) {
            reply.resume();
        }
    }

    std::shared_ptr<FolderContentsSession> session(const std::string& path, bool withLease = true) {
        const Url folder = Url::fileURL(path, DirectoryHint::isDirectory);
        SecurityScopedResourceAccess access{[](const Url&) { return true; }, [](const Url&) {}};
        FileOperations operations;
        operations.open = test_support::recordingOpen([this](const Url& url) { opened.push_back(url.path()); });
        operations.revealInFinder = [this](std::vector<Url> urls) { revealed.push_back(urls.front().path()); };
        operations.setPasteboardString = [this](const std::string& text) { pasteboard = text; };
        return FolderContentsSession::make(
            {folder,
             path.substr(path.rfind('/') + 1),
             folder,
             sortState,
             withLease ? SecurityScopedResourceAccessLease::make(access, folder) : nullptr,
             operations,
             {[folders = folders_, held = held_, reads = reads_](Url url, FolderContentsEntryBatches batches) {
                  ++(*reads)[url.path()];
                  return read(folders, held, url, std::move(batches));
              },
              [watches = watches_](const Url& url, std::function<void()> onChange) {
                  auto stream = std::make_unique<Watch>();
                  watches->push_back({url.path(), stream->isHeld, std::move(onChange)});
                  return stream;
              }},
             &executor_});
    }

    int reads(const std::string& path) const { return reads_->contains(path) ? reads_->at(path) : 0; }
    // As the file events of a change in the folder: only a watch still held hears of it.
    void change(const std::string& path) {
        const std::vector<Watched> watched = *watches_;
        for (const Watched& each : watched) {
            if (each.path == path && *each.isHeld) {
                each.onChange();
            }
        }
        executor_.runUntilIdle();
    }

    void load(const std::shared_ptr<FolderContentsSession>& session) {
        spawn(executor_, FolderContentsSession::load(session));
        executor_.runUntilIdle();
    }

    std::shared_ptr<FolderContentsSortState> sortState = std::make_shared<FolderContentsSortState>(
        FolderContentsSortSettings{}, false, [](const FolderContentsSortSettings&) {});
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    std::string pasteboard;

private:
    struct Held {
        std::set<std::string> paths;
        bool streams = false;
        std::vector<Continuation<void>> waiting;
    };

    // A held folder hands its first entry over before it waits, as a huge folder's read would.
    static Task<Expected<Entries, Error>> read(std::shared_ptr<std::map<std::string, Entries>> folders,
                                               std::shared_ptr<Held> held, Url url,
                                               FolderContentsEntryBatches batches) {
        if (held->paths.contains(url.path())) {
            if (const auto listed = folders->find(url.path());
                batches && held->streams && listed != folders->end() && !listed->second.empty()) {
                batches({listed->second.front()});
            }
            co_await withCheckedContinuation<void>(
                [&held](Continuation<void> reply) { held->waiting.push_back(std::move(reply)); });
        }
        const auto found = folders->find(url.path());
        co_return found == folders->end() ? Entries{} : found->second;
    }

    struct Watch final : platform::FileEventStream {
        ~Watch() override { *isHeld = false; }
        void flush() override {}
        std::shared_ptr<bool> isHeld = std::make_shared<bool>(true);
    };
    struct Watched {
        std::string path;
        std::shared_ptr<bool> isHeld;
        std::function<void()> onChange;
    };

    ManualExecutor& executor_;
    std::shared_ptr<std::map<std::string, int>> reads_ = std::make_shared<std::map<std::string, int>>();
    std::shared_ptr<std::vector<Watched>> watches_ = std::make_shared<std::vector<Watched>>();
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
    std::shared_ptr<std::map<std::string, Entries>> folders_ = std::make_shared<std::map<std::string, Entries>>();
};

} // namespace zelmar::test_support
