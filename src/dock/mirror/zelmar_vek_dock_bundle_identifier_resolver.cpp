/*
 * Answers which bundle identifier lies behind each URL, reusing an earlier answer while its
 * deadline, availability revision and, for failures, topology generation still hold. `resolve`
 * moves to the configured executor, where `resolveBatch` picks the due URLs, reads them in place
 * or in one outside call, then turns old and new answers into a resolution. A single read tries
 * the cheapest proof first: equal file stamps, then equal metadata bytes, and only then opening
 * the bundle. The entries belong to one session and are changed only by `adoptSession` and
 * `resolveBatch`, both reached after the move to the executor.
 */
#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/outside_calls.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace zelmar {
namespace {

using Failure = ZelmarVekDockBundleIdentifierFailure;
using Result = ZelmarVekDockBundleIdentifierReadResult;
using Resolver = ZelmarVekDockBundleIdentifierResolver;

// Tried in this order by `readBundleIdentifier`, and the first file that exists decides. Each of
// the three layouts puts its platform-specific name ahead of the general one.
constexpr std::string_view kCandidates[] = {"Contents/Info-macos.plist",  "Contents/Info.plist",
                                            "Resources/Info-macos.plist", "Resources/Info.plist",
                                            "Info-macos.plist",           "Info.plist"};
constexpr std::string_view kInfo = "Info.plist";
constexpr std::string_view kPlatformInfo = "Info-macos.plist";

bool isMissing(const Error& error) {
    // ENOTDIR counts too: when a parent in the path is a plain file, nothing can exist below it.
    return error.is(ErrorDomain::posix, ENOENT) || error.is(ErrorDomain::posix, ENOTDIR) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile) || error.is(ErrorDomain::cocoa, 260);
}

std::optional<std::string> usableIdentifier(const PlistValue& info) {
    const PlistValue* value = info.find("CFBundleIdentifier");
    const std::string* text = value ? value->asString() : nullptr;
    // Trimming serves only the test for emptiness; the identifier is returned as written, with any
    // surrounding white space.
    return text && !trimmingWhitespaceAndNewlines(*text).empty() ? std::optional<std::string>(*text) : std::nullopt;
}

// The item's own type (a link is not followed), or the error with its path.
Expected<std::uint32_t, Error> fileType(const platform::FileSystem& fileSystem, const std::string& path) {
    Expected<platform::FileStatus, Error> status = fileSystem.stat(path, platform::StatLinks::noFollow);
    if (!status) {
        return unexpected(Error::posix(status.error().code, {}, path));
    }
    // Masking leaves only the type bits, so a mode of 0100644 becomes 0100000, which equals
    // S_IFREG.
    return status->mode & S_IFMT;
}

// Whether every item was last changed well before `takenAt`: a write after that moment stamps a
// later change time, however coarse the file system's clock.
bool isSettled(const Resolver::MetadataStamps& stamps, platform::FileTime takenAt) {
    // Were the settling 2 seconds, a `takenAt` of 100 s would give 98 s: a change at 97 s is
    // settled, one at exactly 98 s is not. An absent item has no change time and counts as
    // settled.
    const platform::FileTime latest{takenAt.seconds - Resolver::kMetadataStampSettling, takenAt.nanoseconds};
    return std::all_of(stamps.items.begin(), stamps.items.end(),
                       [&](const std::optional<platform::FileStatus>& item) { return !item || item->change < latest; });
}

// What lstat says of the bundle, its Contents folder and both metadata files.
std::optional<Resolver::MetadataStamps> stampsOf(const platform::FileSystem& fileSystem, const Url& url) {
    if (!url.isFileURL() || lowercased(url.pathExtension()) != "app") {
        return std::nullopt;
    }
    const std::string contents = url.appendingPathComponent("Contents", DirectoryHint::isDirectory).path();
    // Stamps are compared slot by slot, so the order of these paths must stay the same for every
    // call.
    const std::array<std::string, 4> paths{url.path(), contents, contents + "/" + std::string(kInfo),
                                           contents + "/" + std::string(kPlatformInfo)};
    Resolver::MetadataStamps stamps;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        Expected<platform::FileStatus, Error> status = fileSystem.stat(paths[index], platform::StatLinks::noFollow);
        // A missing item leaves its slot empty, so the file appearing later makes the stamps
        // differ. Any other error gives up the stamps altogether, since an unreadable slot could
        // hide a change.
        if (status) {
            stamps.items[index] = *status;
        } else if (!isMissing(Error::posix(status.error().code, {}, paths[index]))) {
            return std::nullopt;
        }
    }
    return stamps;
}

// The devices of the items the stamps found: where the bundle lies, as far as lstat can tell.
std::vector<std::uint64_t> devicesOf(const std::optional<Resolver::MetadataStamps>& stamps) {
    std::vector<std::uint64_t> devices;
    // Without stamps the list is empty, and `readsInPlace` then refuses to read on the calling
    // thread.
    if (stamps) {
        for (const std::optional<platform::FileStatus>& item : stamps->items) {
            if (item) {
                devices.push_back(item->device);
            }
        }
    }
    return devices;
}

platform::FileTime systemFileTime() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    // The second member is the remainder below one second: 12.345 s since the epoch gives 12 and
    // 345000000.
    return {seconds.count(), std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count()};
}

} // namespace

std::string_view ZelmarVekDockBundleIdentifierFailure::rawValue(Kind kind) {
    switch (kind) {
    case Kind::inaccessible:
        return "inaccessible";
    case Kind::malformedMetadata:
        return "malformedMetadata";
    case Kind::fileSystem:
        break;
    }
    return "fileSystem";
}

void ZelmarVekDockBundleIdentifierDiagnostic::log(const ZelmarVekDockBundleIdentifierDiagnostic& diagnostic) {
    const Result& current = diagnostic.current;
    switch (current.kind) {
    case Result::Kind::found:
        Loggers::dock.notice(
            "Dock application metadata became available or changed at %{public}s, bundle identifier %{public}s",
            diagnostic.url.absoluteString(), current.identifier);
        break;
    case Result::Kind::failure:
        Loggers::dock.error("Resolving the Dock bundle identifier failed for %{public}s: %{public}s, %{public}s",
                            diagnostic.url.absoluteString(), std::string(Failure::rawValue(current.failure.kind)),
                            current.failure.description);
        break;
    case Result::Kind::missing:
        Loggers::dock.notice("Dock application path is missing at %{public}s, retaining a confirmed missing result",
                             diagnostic.url.absoluteString());
        break;
    }
}

ZelmarVekDockBundleIdentifierResolver::ZelmarVekDockBundleIdentifierResolver(Configuration configuration)
    : configuration_(std::move(configuration)) {
    if (!configuration_.diagnosticSink) {
        configuration_.diagnosticSink = &ZelmarVekDockBundleIdentifierDiagnostic::log;
    }
    // `read` calls the clock without testing it, so it must be set before the first batch.
    if (!configuration_.fileClock) {
        configuration_.fileClock = &systemFileTime;
    }
}

std::shared_ptr<Resolver>
ZelmarVekDockBundleIdentifierResolver::makeStandard(std::shared_ptr<const platform::FileSystem> fileSystem,
                                                    std::shared_ptr<const platform::Bundles> bundles,
                                                    Executor& executor, Now now) {
    // Handing over `platform::deviceHasDisk` is what makes reads in place possible; without that
    // function `readsInPlace` is false for every URL.
    return std::make_shared<Resolver>(Configuration{
        std::move(fileSystem), std::move(bundles), &executor, std::move(now), {}, {}, {}, platform::deviceHasDisk});
}

Task<Resolver::Resolution>
ZelmarVekDockBundleIdentifierResolver::resolve(std::shared_ptr<Resolver> self, std::vector<Url> urls,
                                               std::uint64_t topologyGeneration, std::uint64_t sessionGeneration,
                                               Revisions revisions, std::optional<DockBundleUrls> currentURLs,
                                               std::optional<double> readAt) {
    // The move comes before any use of the entries, which have no lock of their own. The arguments
    // are taken by value and `self` is shared, so they stay alive while the task is suspended.
    co_await resumeOn(*self->configuration_.executor);
    co_return self->resolveBatch(urls, topologyGeneration, sessionGeneration, revisions, currentURLs, readAt);
}

Task<void> ZelmarVekDockBundleIdentifierResolver::invalidateSession(std::shared_ptr<Resolver> self,
                                                                    std::uint64_t sessionGeneration) {
    co_await resumeOn(*self->configuration_.executor);
    self->adoptSession(sessionGeneration);
}

void ZelmarVekDockBundleIdentifierResolver::adoptSession(std::uint64_t sessionGeneration) {
    // Session numbers only rise: an equal or older one changes nothing. A newer one forgets every
    // entry and sets the topology generation back to 0, so that the new session's first batch with
    // current URLs can trim.
    if (sessionGeneration > sessionGeneration_) {
        sessionGeneration_ = sessionGeneration;
        latestTopologyGeneration_ = 0;
        entries_.clear();
    }
}

Resolver::Resolution ZelmarVekDockBundleIdentifierResolver::resolveBatch(
    const std::vector<Url>& urls, std::uint64_t topologyGeneration, std::uint64_t sessionGeneration,
    const Revisions& revisions, const std::optional<DockBundleUrls>& currentURLs, std::optional<double> readAt) {
    Resolution resolution;
    // A batch from an older session gets an empty resolution, with no URL marked as resolved, and
    // leaves the newer session's entries alone.
    if (sessionGeneration < sessionGeneration_) {
        return resolution;
    }
    adoptSession(sessionGeneration);
    // Only a batch at least as new as the latest one may trim. If 7 was the latest generation, a
    // late batch for 6 would otherwise drop entries of items that have since joined the Dock.
    if (currentURLs && topologyGeneration >= latestTopologyGeneration_) {
        latestTopologyGeneration_ = topologyGeneration;
        std::erase_if(entries_, [&](const auto& entry) { return !currentURLs->contains(entry.first); });
    }
    // A URL without a revision counts as revision 0, so an entry read at 0 stays reusable until a
    // different revision is passed for that URL.
    const auto availabilityRevision = [&revisions](const Url& url) {
        const auto revision = revisions.find(url);
        return revision != revisions.end() ? revision->second : std::uint64_t{0};
    };
    // An entry is reused before its deadline and for the same availability revision. A failure
    // must also come from this topology generation: one recorded in generation 4 is read again in
    // 5, while a found or missing answer carries over.
    const auto reusable = [&](const Entry* previous, const Url& url, double now) {
        return previous && previous->availabilityRevision == availabilityRevision(url) &&
               now < previous->revalidationDeadline &&
               !(previous->result.kind == Result::Kind::failure && previous->generation != topologyGeneration);
    };
    // The bundles due for a read are read together first.
    std::vector<Url> due;
    // Duplicates are kept out because a URL's position in `due` is also the index of its answer in
    // `reads`.
    for (const Url& url : urls) {
        if (!reusable(entry(url), url, configuration_.now()) && std::find(due.begin(), due.end(), url) == due.end()) {
            due.push_back(url);
        }
    }
    std::optional<std::vector<Read>> reads;
    // One URL that does not qualify sends the whole batch to `readTogether`, so no due bundle is
    // then read here first.
    if (!due.empty() && std::all_of(due.begin(), due.end(),
                                    [&](const Url& url) { return readsInPlace(url, availabilityRevision(url)); })) {
        // The file system's own reads are outside calls too: here they are made on this thread.
        const InPlaceOutsideCalls inPlace;
        reads.emplace();
        for (const Url& url : due) {
            Read read = this->read(url, entry(url));
            // The check follows the read, so an answer overtaken by a cancellation is dropped.
            // `reads` can thus be shorter than `due`, but its answers still line up with the front
            // of it.
            if (currentTaskIsCancelled()) {
                break;
            }
            reads->push_back(std::move(read));
        }
    } else if (!due.empty()) {
        reads = readTogether(due);
    }
    // What the reads together answered for a URL that was due then; none for one that was not.
    const auto readBefore = [&](const Url& url) -> std::optional<const Read*> {
        // There are three outcomes. No value means that the URL was not due or that the joint call
        // gave nothing, so the loop below may read it alone. A null pointer means that a
        // cancellation came before its answer. Otherwise the pointer leads to the answer: with
        // three due and two read, the third gets null.
        const auto position = std::find(due.begin(), due.end(), url);
        if (!reads || position == due.end()) {
            return std::nullopt;
        }
        const auto index = static_cast<std::size_t>(position - due.begin());
        return index < reads->size() ? &(*reads)[index] : nullptr;
    };
    for (const Url& url : urls) {
        if (resolution.resolvedURLs.contains(url)) {
            continue;
        }
        // What was read together before a cancellation is answered all the same.
        const std::optional<const Read*> before = readBefore(url);
        // Stopping leaves this URL and those after it out of `resolvedURLs`, so the cache's
        // `apply` does not touch them and they remain due.
        if ((before && !*before) || (!before && currentTaskIsCancelled())) {
            break;
        }
        const double now = configuration_.now();
        const Entry* previous = entry(url);
        Entry current;
        // The test is repeated with a fresh time because the joint read may have taken long enough
        // for an entry that was valid at first to pass its deadline. Such a URL is read alone
        // here.
        if (!before && reusable(previous, url, now)) {
            current = *previous;
        } else {
            Read answer = before ? **before : read(url, previous);
            // A cancelled single read is discarded before it can reach the entries or the
            // diagnostic sink.
            if (!before && currentTaskIsCancelled()) {
                break;
            }
            // The interval counts from when the caller's reading began, not from when it was
            // stored. With `readAt` 100 and now 103 it starts at 100; a `readAt` of 105 is cut to
            // 103, so the deadline never moves out beyond now plus the interval.
            const double readSince = readAt ? std::min(*readAt, now) : now;
            current =
                Entry{std::move(answer.result),  std::move(answer.metadataSnapshot), topologyGeneration,
                      availabilityRevision(url), readSince + kRevalidationInterval,  std::move(answer.metadataStamps),
                      std::move(answer.devices)};
            // Each fresh failure is reported, even a repeated one, as is any result that differs
            // from the previous one. A first answer is reported when it is missing, but a first
            // found one stays silent. Reused entries never come here.
            const bool reports = current.result.kind == Result::Kind::failure ||
                                 (previous && !(previous->result == current.result)) ||
                                 (!previous && current.result.kind == Result::Kind::missing);
            if (reports) {
                configuration_.diagnosticSink(
                    {url, previous ? std::optional(previous->result) : std::nullopt, current.result});
            }
            // Stored after the report, since `previous` points into `entries_` and this assignment
            // would replace the result that the diagnostic still has to quote.
            entries_.insert_or_assign(url, current);
        }
        // A failure is entered here but in neither the found nor the missing set; the cache
        // recognises a failed answer by exactly that.
        resolution.resolvedURLs.insert(url);
        if (current.result.kind == Result::Kind::found) {
            resolution.bundleIdentifiersByURL.insert_or_assign(url, current.result.identifier);
        } else if (current.result.kind == Result::Kind::missing) {
            resolution.missingURLs.insert(url);
        }
        resolution.revalidationDeadlines.insert_or_assign(url, current.revalidationDeadline);
    }
    return resolution;
}

// In one outside call, so that a check of many bundles hands over to another thread once rather than
// once for each call on the disk (the calls a read makes run on that thread, within its deadline).
// The call holds the resolver, whose reads use nothing but its configuration, and the entries as
// they were; it stops at a cancellation of the calling task, without the read it overtook. None
// when it did not end within the deadline: the reads are then made one by one.
std::optional<std::vector<Resolver::Read>> ZelmarVekDockBundleIdentifierResolver::readTogether(std::vector<Url> urls) {
    // Entries are copied rather than pointed to, because the outside call may still be running
    // after the deadline, when this object is free to change `entries_`. The copies are made
    // before `urls` is moved into the call.
    std::vector<std::optional<Entry>> previous;
    for (const Url& url : urls) {
        const Entry* found = entry(url);
        previous.push_back(found ? std::optional(*found) : std::nullopt);
    }
    std::shared_ptr<const Resolver> self = shared_from_this();
    // Taken here because the reads run on another thread, where the current task is not the one
    // whose cancellation matters.
    std::shared_ptr<detail::TaskContext> task = detail::currentTaskContext();
    return callWithin(
        [self = std::move(self), task = std::move(task), urls = std::move(urls), previous = std::move(previous)] {
            std::vector<Read> reads;
            for (std::size_t index = 0; index < urls.size(); ++index) {
                Read read = self->read(urls[index], previous[index] ? &*previous[index] : nullptr);
                if (task && task->isCancelled()) {
                    break;
                }
                reads.push_back(std::move(read));
            }
            return reads;
        },
        platform::kOutsideReadDeadline);
}

bool ZelmarVekDockBundleIdentifierResolver::readsInPlace(const Url& url, std::uint64_t availabilityRevision) const {
    const Entry* previous = entry(url);
    // The test for an empty device list is needed because `all_of` is true for an empty range. A
    // bundle never read before, or one whose availability revision has changed, also goes through
    // the outside call, as its last known devices may no longer apply.
    if (!configuration_.deviceHasDisk || !previous || previous->devices.empty() ||
        previous->availabilityRevision != availabilityRevision) {
        return false;
    }
    return std::ranges::all_of(previous->devices, configuration_.deviceHasDisk);
}

// The pointer leads into `entries_`, so it must not be used after that entry is replaced or
// erased.
const Resolver::Entry* ZelmarVekDockBundleIdentifierResolver::entry(const Url& url) const {
    const auto found = entries_.find(url);
    return found != entries_.end() ? &found->second : nullptr;
}

Resolver::Read ZelmarVekDockBundleIdentifierResolver::read(const Url& url, const Entry* previous) const {
    // The clock is read before the stamps. Taken afterwards, it could make a write that fell
    // between the two look settled.
    const platform::FileTime takenAt = configuration_.fileClock();
    std::optional<MetadataStamps> stamps = readMetadataStamps(url);
    std::vector<std::uint64_t> devices = devicesOf(stamps);
    // Equal stamps spare reading any metadata. A stored snapshot is required as well, and since
    // one is kept only beside a found result, this path never repeats a failure or a missing
    // answer.
    if (stamps && previous && previous->metadataSnapshot && previous->metadataStamps == stamps) {
        return {previous->result, previous->metadataSnapshot, std::move(stamps), std::move(devices)};
    }
    // Stamps too recent to trust are not stored, so the next read compares the bytes instead. The
    // devices were collected above and are kept either way.
    if (stamps && !isSettled(*stamps, takenAt)) {
        stamps.reset();
    }
    const std::optional<MetadataSnapshot> first = readMetadataSnapshot(url);
    // Equal bytes prove the old result even though the stamps differ, as after a file was
    // rewritten with the same content. The new stamps are stored, so the next read can take the
    // shorter path.
    if (first && previous && previous->metadataSnapshot == first) {
        return {previous->result, first, std::move(stamps), std::move(devices)};
    }
    Result result = readBundleIdentifier(url);
    // Without a found identifier or a first snapshot there is nothing to prove a later answer by,
    // so the entry stores neither snapshot nor stamps and the next read opens the bundle again.
    if (result.kind != Result::Kind::found || !first) {
        return {std::move(result), std::nullopt, std::nullopt, std::move(devices)};
    }
    // Bytes that changed while they were parsed may not be what was parsed.
    if (readMetadataSnapshot(url) != first) {
        return {std::move(result), std::nullopt, std::nullopt, std::move(devices)};
    }
    return {std::move(result), first, std::move(stamps), std::move(devices)};
}

std::optional<Resolver::MetadataStamps>
ZelmarVekDockBundleIdentifierResolver::readMetadataStamps(const Url& url) const {
    return stampsOf(*configuration_.fileSystem, url);
}

std::optional<Resolver::MetadataSnapshot>
ZelmarVekDockBundleIdentifierResolver::readMetadataSnapshot(const Url& url) const {
    // An empty value means that the bundle does not qualify for byte comparison, an error that a
    // read failed. Both end as no snapshot, which costs a full read but never changes the answer;
    // a missing file is not worth a log line.
    Expected<std::optional<MetadataSnapshot>, Error> snapshot = metadataBytes(url);
    if (snapshot) {
        return std::move(*snapshot);
    }
    if (!isMissing(snapshot.error())) {
        Loggers::dock.debug("Skipping bundle metadata byte cache for %{public}s: %{public}@", url.path(),
                            snapshot.error());
    }
    return std::nullopt;
}

// Only a plainly laid-out bundle qualifies: names that differ only in letter case, links and
// wrapped bundles could otherwise keep an answer the system would not give.
Expected<std::optional<Resolver::MetadataSnapshot>, Error>
ZelmarVekDockBundleIdentifierResolver::metadataBytes(const Url& url) const {
    const platform::FileSystem& fileSystem = *configuration_.fileSystem;
    if (!url.isFileURL() || lowercased(url.pathExtension()) != "app") {
        return std::nullopt;
    }
    const std::string bundlePath = url.path();
    Expected<std::vector<std::string>, Error> entries = fileSystem.listDirectory(bundlePath);
    if (!entries) {
        return unexpected(Error::posix(entries.error().code, {}, bundlePath));
    }
    std::size_t contentsEntries = 0;
    bool exactContents = false;
    for (const std::string& entry : *entries) {
        if (equalsLowercased(entry, "Wrapper") || equalsLowercased(entry, "WrappedBundle")) {
            return std::nullopt;
        }
        // Matching names are counted regardless of case. On a case-sensitive volume `Contents`
        // beside `contents` gives 2, and a lone `contents` gives 1 without the exact name; both
        // disqualify the bundle.
        if (equalsLowercased(entry, "Contents")) {
            ++contentsEntries;
            exactContents = exactContents || entry == "Contents";
        }
    }
    if (contentsEntries != 1 || !exactContents) {
        return std::nullopt;
    }
    const std::string contents = url.appendingPathComponent("Contents", DirectoryHint::isDirectory).path();
    Expected<std::uint32_t, Error> contentsType = fileType(fileSystem, contents);
    if (!contentsType) {
        return unexpected(contentsType.error());
    }
    // The type was taken without following links, so a `Contents` that links to a folder is
    // refused here as well.
    if (*contentsType != S_IFDIR) {
        return std::nullopt;
    }
    Expected<std::vector<std::string>, Error> files = fileSystem.listDirectory(contents);
    if (!files) {
        return unexpected(Error::posix(files.error().code, {}, contents));
    }
    MetadataSnapshot snapshot;
    bool anyFile = false;
    for (const std::string& file : *files) {
        const bool info = equalsLowercased(file, kInfo);
        if (!info && !equalsLowercased(file, kPlatformInfo)) {
            continue;
        }
        // A name such as `info.plist` rejects the whole snapshot rather than being skipped: on a
        // volume that ignores case the system could read that file, and the bytes kept here would
        // not cover it.
        if (file != kInfo && file != kPlatformInfo) {
            return std::nullopt;
        }
        const std::string path = contents + "/" + file;
        Expected<std::uint32_t, Error> type = fileType(fileSystem, path);
        if (!type) {
            return unexpected(type.error());
        }
        if (*type != S_IFREG) {
            return std::nullopt;
        }
        Expected<Bytes, Error> bytes = fileSystem.readFile(path, kDockBundleMetadataSizeLimit);
        if (!bytes) {
            return unexpected(Error::posix(bytes.error().code, {}, path));
        }
        (info ? snapshot.info : snapshot.platformInfo) = std::move(*bytes);
        anyFile = true;
    }
    // With neither file present there are no bytes to compare, and two such empty snapshots would
    // count as equal, so none is returned.
    if (!anyFile) {
        return std::nullopt;
    }
    return snapshot;
}

// Separates refused access from every other error, so that the diagnostic can name it. The
// description carries the path, domain and code, because the log line prints nothing else about
// the cause.
Result ZelmarVekDockBundleIdentifierResolver::failureFrom(const Error& error, const std::string& path) const {
    const bool refused = error.is(ErrorDomain::cocoa, 257) || error.is(ErrorDomain::posix, EACCES) ||
                         error.is(ErrorDomain::posix, EPERM);
    return Result::failed(refused ? Failure::Kind::inaccessible : Failure::Kind::fileSystem,
                          path + ": " + error.domain + " " + std::to_string(error.code) + ", " +
                              error.localizedDescription());
}

Result ZelmarVekDockBundleIdentifierResolver::readBundleIdentifier(const Url& url) const {
    if (!url.isFileURL()) {
        // A failure rather than a missing answer, so that the cache keeps an identifier it already
        // has.
        return Result::failed(Failure::Kind::fileSystem, "The application URL is not a file URL");
    }
    const platform::FileSystem& fileSystem = *configuration_.fileSystem;
    const std::string bundlePath = url.path();
    // The item itself: a link whose application was deleted is there, and its bundle read then fails.
    if (Expected<platform::FileStatus, Error> status = fileSystem.stat(bundlePath, platform::StatLinks::noFollow);
        !status) {
        // Only an absent item yields a missing answer, which makes the cache erase the identifier.
        // Any other error, such as EACCES, is a failure and leaves it in place.
        return isMissing(status.error()) ? Result::missing() : failureFrom(status.error(), bundlePath);
    }
    if (configuration_.willReadInfoDictionary) {
        configuration_.willReadInfoDictionary(url);
    }
    // The opened bundle is the only source of a found answer. The loop over the candidates below
    // never returns an identifier; it works out which failure to report.
    if (const std::optional<platform::Bundle> bundle = configuration_.bundles->open(url)) {
        if (std::optional<std::string> identifier = usableIdentifier(bundle->info)) {
            return Result::found(std::move(*identifier));
        }
    }
    // The search ends at the first candidate that is not missing. If `Contents/Info-macos.plist`
    // is absent and `Contents/Info.plist` exists without an identifier, the failure names the
    // latter and the `Resources` files are not tried.
    for (const std::string_view candidate : kCandidates) {
        const std::string path = url.appendingPathComponent(candidate).path();
        // Only a regular file of a sane size is read: anything else at the path is no metadata.
        Expected<Bytes, Error> bytes = fileSystem.readFile(path, kDockBundleMetadataSizeLimit);
        if (!bytes) {
            if (isMissing(bytes.error())) {
                continue;
            }
            // These codes say that something is at the path but is unfit as metadata, so they
            // count as malformed and not as a file system failure.
            if (bytes.error().is(ErrorDomain::posix, EINVAL) || bytes.error().is(ErrorDomain::posix, EFBIG) ||
                bytes.error().is(ErrorDomain::posix, EISDIR)) {
                return Result::failed(Failure::Kind::malformedMetadata,
                                      "Reading " + path + ": " + bytes.error().localizedDescription());
            }
            return failureFrom(bytes.error(), path);
        }
        Expected<PlistValue, Error> parsed = readPlist(*bytes);
        if (!parsed) {
            return Result::failed(Failure::Kind::malformedMetadata,
                                  "Reading " + path + ": " + parsed.error().localizedDescription());
        }
        // The file holds an identifier that the opened bundle did not give. The answer is still a
        // failure, with wording that tells this case from a file lacking the key.
        if (usableIdentifier(*parsed)) {
            return Result::failed(Failure::Kind::malformedMetadata, "Core Foundation returned no usable bundle "
                                                                    "identifier for " +
                                                                        bundlePath + ", despite metadata at " + path);
        }
        return Result::failed(Failure::Kind::malformedMetadata, "Missing or invalid CFBundleIdentifier in " + path);
    }
    // Reached only when all six candidates were missing although the item itself exists, as with
    // an empty bundle folder or a link whose target is gone.
    return Result::failed(Failure::Kind::malformedMetadata, "No readable bundle metadata under " + bundlePath);
}

} // namespace zelmar
