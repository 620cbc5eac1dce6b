/*
 * A test fills the tables of a FakeDisk, and its resolver method returns an ItemResolver whose
 * callbacks look those tables up. The callbacks hold the disk's address, so the disk must outlive
 * the resolver and its copies, and a table changed between calls shows in the next one. The mutex
 * guards the counters and the events but not the tables in general, so change tables only while no
 * resolution runs on another thread.
 */
#pragma once

// An item resolver over an in-memory disk: existing paths, bookmarks by their bytes, volumes by
// their root, alias files and bundles, with every call that creates a bookmark counted and every
// diagnostics event kept. Bookmarks are made as the bytes of the path they name; the `resolving`
// table can send them elsewhere or fail them.

#include "items/resolution/item_resolver.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zelmar::test_support {

// The bytes are the path's own characters, which lets the resolving side turn them back into a
// path without a lookup table.
inline Bytes bookmarkOf(std::string_view path) {
    return Bytes(path.begin(), path.end());
}

// Cannot be copied or moved, because it holds a mutex; this also keeps the address stable that the
// resolver's callbacks captured.
struct FakeDisk {
    std::set<std::string> paths;
    // Says what is a directory, not what exists: a folder that should also be found has to be in
    // `paths` as well.
    std::set<std::string> folders;
    // Bookmark bytes (as text) to where they lead, with a stale flag, or the error they fail with.
    std::map<std::string, Expected<platform::BookmarkResolution, Error>> resolving;
    std::map<std::string, platform::RecordedVolumeInfo> recorded;
    // Paths for which creating a bookmark fails with a permission error.
    std::set<std::string> failCreate;
    std::map<std::string, VolumeReference> volumes;
    std::vector<Url> mounted;
    std::map<std::string, Url> remountURLs;
    // Alias file path to its target path (or nothing for an unreachable one) and recorded folder flag.
    std::map<std::string, std::pair<std::optional<std::string>, bool>> aliases;
    std::map<std::string, platform::Bundle> bundles;
    std::optional<ApplicationCustomizationIdentityEvidence> evidence;
    bool canAccessPathsWithoutBookmarks = true;

    // Mutable, like the counters and events below, because the resolver is made from a const disk
    // and its callbacks still have to record what they were asked.
    mutable std::mutex mutex;
    mutable int bookmarksCreated = 0;
    mutable int signingProbes = 0;
    mutable std::vector<ItemResolutionDiagnostics::Event> events;
    // The time that diagnostics read. It moves only when a test sets it, so measured durations are
    // exact.
    mutable double clock = 0;

    // Copies the completed events out under the lock, in the order they were emitted, so the
    // caller can read them while more arrive.
    std::vector<ItemResolutionDiagnostics::Completed> completed() const {
        std::vector<ItemResolutionDiagnostics::Completed> found;
        std::lock_guard lock(mutex);
        for (const auto& event : events) {
            if (const auto* done = std::get_if<ItemResolutionDiagnostics::Completed>(&event.value)) {
                found.push_back(*done);
            }
        }
        return found;
    }

    // Each call builds a new resolver, but all of them share this disk's tables, counters and
    // events.
    ItemResolver resolver() const {
        ItemResolver resolver;
        resolver.access = {[](const Url&) { return true; }, [](const Url&) {}};
        // Copied as a value, unlike the tables, so changing the flag afterwards does not reach a
        // resolver already made.
        resolver.bookmarks.canAccessPathsWithoutBookmarks = canAccessPathsWithoutBookmarks;
        // The failure check comes before the count, so `bookmarksCreated` counts successes only.
        // The path need not exist: a bookmark can be made first and its file left out of `paths`.
        resolver.bookmarks.create = [this](const Url& url) -> Expected<Bytes, Error> {
            std::lock_guard lock(mutex);
            if (failCreate.contains(url.path())) {
                return unexpected(Error::cocoa(CocoaError::fileReadNoPermission));
            }
            ++bookmarksCreated;
            return bookmarkOf(url.path());
        };
        // The `resolving` table wins over `paths`. If it sends "/A/x" to "/B/x", the bookmark
        // leads there even while "/A/x" exists. Without an entry, the bookmark leads to "/A/x" and
        // is not stale if that path exists, and otherwise fails as a missing file.
        resolver.bookmarks.resolve =
            [this](std::span<const std::uint8_t> data) -> Expected<platform::BookmarkResolution, Error> {
            const std::string key(data.begin(), data.end());
            if (auto found = resolving.find(key); found != resolving.end()) {
                return found->second;
            }
            if (paths.contains(key)) {
                return platform::BookmarkResolution{Url::fileURL(key), false};
            }
            return unexpected(Error::cocoa(CocoaError::fileReadNoSuchFile));
        };
        resolver.bookmarks.recordedVolumeInfo = [this](std::span<const std::uint8_t> data) {
            auto found = recorded.find(std::string(data.begin(), data.end()));
            return found == recorded.end() ? platform::RecordedVolumeInfo{true, std::nullopt} : found->second;
        };
        resolver.fileExistence.exists = [this](const Url& url) { return paths.contains(url.path()); };
        resolver.volumeRemount.remountURL = [this](const Url& url) -> std::optional<Url> {
            auto found = remountURLs.find(url.path());
            return found == remountURLs.end() ? std::nullopt : std::optional<Url>(found->second);
        };
        // All three probes give the same evidence for any URL, but only the signing probe is
        // counted, so a test can tell whether that one was used.
        resolver.applicationIdentifierProbe.evidence = [this](const Url&) { return evidence; };
        resolver.applicationIdentifierProbe.initialEvidence = [this](const Url&) { return evidence; };
        resolver.applicationIdentifierProbe.signingEvidence = [this](const Url&) {
            std::lock_guard lock(mutex);
            ++signingProbes;
            return evidence;
        };
        resolver.volumeProbe.reference = [this](const Url& url) -> std::optional<VolumeReference> {
            auto found = volumes.find(url.path());
            return found == volumes.end() ? std::nullopt : std::optional<VolumeReference>(found->second);
        };
        resolver.volumeProbe.mountedURLs = [this] { return mounted; };
        resolver.volumeProbe.capture = [](const Url&, VolumeReference reference) { return reference; };
        resolver.homeDirectory = Url::fileURL("/Users/alex", DirectoryHint::isDirectory);
        resolver.displayNameForURL = [](const Url& url) { return url.lastPathComponent(); };
        resolver.diagnostics.now = [this] { return clock; };
        resolver.diagnostics.emit = [this](const ItemResolutionDiagnostics::Event& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
        resolver.inspection.isAliasFile = [this](const Url& url) -> Expected<bool, Error> {
            return aliases.contains(url.path());
        };
        // The lookup throws for a path that is not in `aliases`, so it has to be known as an alias
        // file first; the same holds for the alias bookmark data below.
        resolver.inspection.resolveAliasFile = [this](const Url& url) -> Expected<Url, Error> {
            const auto& [target, isFolder] = aliases.at(url.path());
            if (!target) {
                return unexpected(Error::cocoa(CocoaError::fileNoSuchFile));
            }
            return Url::fileURL(*target, isFolder ? DirectoryHint::isDirectory : DirectoryHint::notDirectory);
        };
        // These bytes are the word "folder" or "file", not a path. They carry the recorded folder
        // flag to `bookmarkRecordsDirectory`, which compares them with "folder" and answers false
        // for anything else.
        resolver.inspection.aliasFileBookmarkData = [this](const Url& url) -> Expected<Bytes, Error> {
            return bookmarkOf(aliases.at(url.path()).second ? "folder" : "file");
        };
        resolver.inspection.bookmarkRecordsDirectory = [](std::span<const std::uint8_t> data) -> std::optional<bool> {
            return std::string(data.begin(), data.end()) == "folder";
        };
        resolver.inspection.isDirectory = [this](const Url& url) -> Expected<bool, Error> {
            return folders.contains(url.path());
        };
        resolver.inspection.openBundle = [this](const Url& url) -> std::optional<platform::Bundle> {
            auto found = bundles.find(url.path());
            return found == bundles.end() ? std::nullopt : std::optional<platform::Bundle>(found->second);
        };
        // Compares path text only, so two different paths are never the same item here, even when
        // an alias links them.
        resolver.fileURLsReferToSameItem = [](const Url& a, const Url& b) { return a.path() == b.path(); };
        return resolver;
    }
};

} // namespace zelmar::test_support
