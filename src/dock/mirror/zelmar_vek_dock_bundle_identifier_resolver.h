#pragma once

// ZelmarVekDockBundleIdentifierResolver: the bundle identifiers of the applications Dock items name
// by URL, read from each bundle's information property list, in batches on a queue of its own.
//
// - `read` answers `found` only from the bundle's own Info dictionary; otherwise it examines the
//   candidate metadata files in order and names what it found wrong (`malformedMetadata`), or the
//   file-system error (`inaccessible` for a refused read, `fileSystem` otherwise).
// - The URL comes from the Dock, which anyone can fill: metadata files are read only when they are
//   regular files (checked on the opened file, without blocking) of at most
//   kDockBundleMetadataSizeLimit bytes; a FIFO, a device or a huge file is malformed metadata.
// - The metadata byte cache: while the raw bytes of a plainly laid-out bundle's Contents/Info.plist
//   and Contents/Info-macos.plist are unchanged since its last successful read, the answer is
//   reused without parsing. Bytes that changed during a parse are not kept. While what lstat says
//   of the bundle, its Contents folder and both files (absent ones included) is what it said when
//   the bytes were read, the files did not change and are not read again: a due read of an
//   unchanged bundle is four lstat calls. Stamps that were at most kMetadataStampSettling old
//   when taken are not kept, as a write within the file system's time granularity after them
//   could leave them the same.
// - A due batch is read in one outside call (foundation/async/executors/outside_calls.h), but where
//   every bundle of it was last found, unchanged since by its availability revision, wholly on
//   file systems with a disk behind them (`deviceHasDisk`; the standard one: the platform's rule):
//   those are read on the calling thread, which then hands nothing over and wakes no other. Where a
//   bundle lies is what the last read's lstat calls found, whether or not they were kept as stamps.
// - A batch keeps one entry per URL: reused until 30 seconds after its read or a change of the
//   URL's availability revision, and a failure until the next topology generation (the Dock's
//   items changed). A newer session starts afresh; an older one is a stale caller and is ignored.
// - What it reads goes to the diagnostic sink: a failure each time it is read, an answer that
//   differs from the one before, and a bundle missing when first read; a first or unchanged answer
//   says nothing. The standard sink logs the system's lines.
// The entry points hop onto the resolver's queue; the caller continues on its own executor. The
// synchronous operations belong to that queue.

#include "dock/mirror/zelmar_vek_dock_bundle_identifier_cache.h"

#include "platform/files/bundles.h"
#include "platform/files/file_system.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/url.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar {

inline constexpr std::size_t kDockBundleMetadataSizeLimit = 4 * 1024 * 1024;

struct ZelmarVekDockBundleIdentifierFailure {
    enum class Kind { inaccessible, malformedMetadata, fileSystem };
    Kind kind = Kind::fileSystem;
    std::string description;

    static std::string_view rawValue(Kind kind);
    bool operator==(const ZelmarVekDockBundleIdentifierFailure&) const = default;
};

struct ZelmarVekDockBundleIdentifierReadResult {
    enum class Kind { found, missing, failure };
    Kind kind = Kind::missing;
    std::string identifier;
    ZelmarVekDockBundleIdentifierFailure failure;

    static ZelmarVekDockBundleIdentifierReadResult found(std::string identifier) {
        return {Kind::found, std::move(identifier), {}};
    }
    static ZelmarVekDockBundleIdentifierReadResult missing() { return {}; }
    static ZelmarVekDockBundleIdentifierReadResult failed(ZelmarVekDockBundleIdentifierFailure::Kind kind,
                                                          std::string description) {
        return {Kind::failure, {}, {kind, std::move(description)}};
    }
    bool operator==(const ZelmarVekDockBundleIdentifierReadResult&) const = default;
};

struct ZelmarVekDockBundleIdentifierDiagnostic {
    Url url;
    std::optional<ZelmarVekDockBundleIdentifierReadResult> previous;
    ZelmarVekDockBundleIdentifierReadResult current;

    // The standard sink: the system's line for the diagnostic.
    static void log(const ZelmarVekDockBundleIdentifierDiagnostic& diagnostic);
    bool operator==(const ZelmarVekDockBundleIdentifierDiagnostic&) const = default;
};

class ZelmarVekDockBundleIdentifierResolver
    : public std::enable_shared_from_this<ZelmarVekDockBundleIdentifierResolver> {
public:
    // Seconds of uptime.
    using Now = std::function<double()>;
    using DiagnosticSink = std::function<void(const ZelmarVekDockBundleIdentifierDiagnostic&)>;
    using Revisions = DockUrlMap<std::uint64_t>;
    using Resolution = ZelmarVekDockBundleIdentifierResolution;
    static constexpr double kRevalidationInterval = 30;

    struct MetadataSnapshot {
        std::optional<Bytes> info;
        std::optional<Bytes> platformInfo;

        bool operator==(const MetadataSnapshot&) const = default;
    };

    // The lstat answers of the bundle, Contents, Contents/Info.plist and Contents/Info-macos.plist;
    // an absent item has none.
    struct MetadataStamps {
        std::array<std::optional<platform::FileStatus>, 4> items;

        bool operator==(const MetadataStamps&) const = default;
    };

    struct Entry {
        ZelmarVekDockBundleIdentifierReadResult result;
        // Only for a found answer whose metadata bytes stayed the same across its read.
        std::optional<MetadataSnapshot> metadataSnapshot;
        std::uint64_t generation = 0;
        std::uint64_t availabilityRevision = 0;
        double revalidationDeadline = 0;
        // Only beside a snapshot, taken before its bytes were read, and settled then.
        std::optional<MetadataStamps> metadataStamps;
        // The devices of the bundle's items the read found; none when it found none.
        std::vector<std::uint64_t> devices;
    };

    struct Read {
        ZelmarVekDockBundleIdentifierReadResult result;
        std::optional<MetadataSnapshot> metadataSnapshot;
        std::optional<MetadataStamps> metadataStamps;
        std::vector<std::uint64_t> devices;
    };

    // The file system's clock (real time), which it stamps files with.
    using FileClock = std::function<platform::FileTime()>;
    static constexpr std::int64_t kMetadataStampSettling = 2;

    struct Configuration {
        std::shared_ptr<const platform::FileSystem> fileSystem;
        std::shared_ptr<const platform::Bundles> bundles;
        Executor* executor = nullptr;
        Now now;
        // Called just before a bundle's Info dictionary is parsed.
        std::function<void(const Url&)> willReadInfoDictionary;
        // The standard one when empty.
        DiagnosticSink diagnosticSink;
        // The system's real-time clock when empty.
        FileClock fileClock;
        // Whether a file system, by the device its items report, has a disk behind it, which
        // answers or fails but does not hang as a network or FUSE folder may; none when empty.
        std::function<bool(std::uint64_t device)> deviceHasDisk;
    };

    explicit ZelmarVekDockBundleIdentifierResolver(Configuration configuration);
    static std::shared_ptr<ZelmarVekDockBundleIdentifierResolver>
    makeStandard(std::shared_ptr<const platform::FileSystem> fileSystem,
                 std::shared_ptr<const platform::Bundles> bundles, Executor& executor, Now now);

    // One batch, on the resolver's queue: `urls` in order (each answered once), stopping when the
    // calling task is cancelled with what was answered so far. `currentURLs`, when given for a
    // topology generation that is not older than the latest, drops the entries of other URLs.
    // `readAt`, when given, is the instant (on the resolver's clock, not after now) the batch's reads
    // count from, their deadlines thirty seconds after it: the time the check that asked for them
    // fell due, so that the time the reads take does not push the next one a tick later.
    static Task<Resolution> resolve(std::shared_ptr<ZelmarVekDockBundleIdentifierResolver> self, std::vector<Url> urls,
                                    std::uint64_t topologyGeneration, std::uint64_t sessionGeneration,
                                    Revisions revisions, std::optional<DockBundleUrls> currentURLs,
                                    std::optional<double> readAt = std::nullopt);
    static Task<void> invalidateSession(std::shared_ptr<ZelmarVekDockBundleIdentifierResolver> self,
                                        std::uint64_t sessionGeneration);

    // The resolver's clock, which the deadlines of its answers are on.
    double now() const { return configuration_.now(); }

    // On the resolver's queue.
    Resolution resolveBatch(const std::vector<Url>& urls, std::uint64_t topologyGeneration,
                            std::uint64_t sessionGeneration, const Revisions& revisions,
                            const std::optional<DockBundleUrls>& currentURLs,
                            std::optional<double> readAt = std::nullopt);
    void adoptSession(std::uint64_t sessionGeneration);
    Read read(const Url& url, const Entry* previous) const;
    std::optional<MetadataSnapshot> readMetadataSnapshot(const Url& url) const;
    // None for a URL the byte cache does not apply to, or when an lstat fails other than for a
    // missing item.
    std::optional<MetadataStamps> readMetadataStamps(const Url& url) const;
    ZelmarVekDockBundleIdentifierReadResult readBundleIdentifier(const Url& url) const;
    const Entry* entry(const Url& url) const;

private:
    // The reads of `urls` from their entries now, in order, together.
    std::optional<std::vector<Read>> readTogether(std::vector<Url> urls);
    // Whether the due read of `url` may be made on the calling thread: its entry, of its current
    // availability revision, found the bundle's items, all on file systems with a disk behind them.
    bool readsInPlace(const Url& url, std::uint64_t availabilityRevision) const;
    ZelmarVekDockBundleIdentifierReadResult failureFrom(const Error& error, const std::string& path) const;
    // The snapshot's bytes, or the error that keeps this bundle out of the byte cache.
    Expected<std::optional<MetadataSnapshot>, Error> metadataBytes(const Url& url) const;

    Configuration configuration_;
    std::uint64_t sessionGeneration_ = 0;
    std::uint64_t latestTopologyGeneration_ = 0;
    DockUrlMap<Entry> entries_;
};

} // namespace zelmar
