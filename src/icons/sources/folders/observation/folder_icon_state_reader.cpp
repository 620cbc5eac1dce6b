/*
 * Turns a folder and the changes reported for it into a new snapshot, away from the caller's
 * thread. read posts the work and returns a handle; on the queue, readState reads what the changes
 * ask for and takes the rest from the previous snapshot, and the result goes back through the main
 * executor. One failed step fails the whole read, so a snapshot is never half new.
 */
#include "icons/sources/folders/observation/folder_icon_state_reader.h"

#include <algorithm>

namespace zelmar {

FolderIconStateReader::FolderIconStateReader(std::shared_ptr<const FolderIconMetadataReader> metadata,
                                             std::shared_ptr<const platform::FileSystem> files, Executor& stateQueue,
                                             Executor& main, ICloudTagReading tags)
    : metadata_(std::move(metadata)), files_(std::move(files)), tags_(std::move(tags)), stateQueue_(stateQueue),
      main_(main) {}

Expected<bool, Error> FolderIconStateReader::hasVisibleContents(const Url& url, const platform::FileSystem& files) {
    Expected<std::vector<std::string>, Error> names = files.listDirectory(files.resolvingSymlinks(url.path()));
    if (!names) {
        return unexpected(names.error());
    }
    // An empty listing gives false, as does one holding ".DS_Store" alone; with "a.txt" beside it
    // the answer is true.
    return std::any_of(names->begin(), names->end(),
                       [](const std::string& name) { return !name.empty() && name.front() != '.'; });
}

FolderIconStateResult FolderIconStateReader::readState(const FolderIconMetadataReader& metadata,
                                                       const platform::FileSystem& files, const Url& url,
                                                       const std::optional<FolderIconSnapshot>& previous,
                                                       FolderIconChange changes, const ICloudTagReading& tags) {
    FolderIconSnapshot snapshot;
    // Without a previous snapshot there is nothing to carry over, so metadata is read even if the
    // change says contents only. With one, change 2 skips this branch and change 3 takes it.
    if (changes.contains(FolderIconChange::metadata) || !previous) {
        Expected<FolderIconMetadata, FolderIconMetadataError> read = metadata.read(url);
        if (!read) {
            return unexpected(read.error());
        }
        snapshot.metadata = std::move(*read);
        if (snapshot.metadata.isPlainFolder() && !snapshot.metadata.hasCustomIconImage() && tags.isICloudItem &&
            tags.readTags) {
            Expected<bool, Error> inICloud = tags.isICloudItem(url);
            if (!inICloud) {
                return unexpected(FolderIconMetadataError{inICloud.error(), true});
            }
            if (*inICloud) {
                Expected<ZelmarVekICloudFolderLabels::Tags, FolderIconMetadataError> read = tags.readTags(url);
                if (!read) {
                    return unexpected(read.error());
                }
                snapshot.iCloudTags = std::move(*read);
            }
        }
    } else {
        snapshot.metadata = previous->metadata;
        snapshot.iCloudTags = previous->iCloudTags;
    }
    // Uses the metadata settled above, new or carried over, so this step has to come second. If it
    // is skipped on a first read, hasVisibleContents stays empty, which means not probed.
    if (snapshot.metadata.isPlainFolder() && changes.contains(FolderIconChange::contents) &&
        !snapshot.metadata.hasCustomIconImage()) {
        Expected<bool, Error> visible = hasVisibleContents(url, files);
        if (!visible) {
            return unexpected(FolderIconMetadataError{visible.error(), true});
        }
        snapshot.hasVisibleContents = *visible;
    } else if (previous) {
        snapshot.hasVisibleContents = previous->hasVisibleContents;
    }
    return snapshot;
}

std::shared_ptr<FolderIconStateRead>
FolderIconStateReader::read(const Url& url, const std::optional<FolderIconSnapshot>& previous, FolderIconChange changes,
                            std::function<void(FolderIconStateResult)> completion) const {
    auto operation = std::make_shared<FolderIconStateRead>();
    // The queued work holds the operation weakly, so a caller that lets go of it before its turn
    // cancels the read just as well. Past that check the completion is posted even if the caller
    // cancels, so it must cope with a late result.
    const std::weak_ptr<FolderIconStateRead> weak = operation;
    stateQueue_.post([weak, metadata = metadata_, files = files_, tags = tags_, url, previous, changes, &main = main_,
                      completion = std::move(completion)]() mutable {
        const std::shared_ptr<FolderIconStateRead> running = weak.lock();
        if (!running || running->isCancelled()) {
            return;
        }
        FolderIconStateResult result = readState(*metadata, *files, url, previous, changes, tags);
        main.post([result = std::move(result), completion = std::move(completion)]() mutable {
            completion(std::move(result));
        });
    });
    return operation;
}

FolderIconStateReadOperation FolderIconStateReader::operation() const {
    // Copies the reader, so the function may outlive it, but not the two executors, which are held
    // by reference.
    return [reader = *this](const Url& url, const std::optional<FolderIconSnapshot>& previous, FolderIconChange changes,
                            std::function<void(FolderIconStateResult)> completion) {
        return reader.read(url, previous, changes, std::move(completion));
    };
}

} // namespace zelmar
