#pragma once

// ZelmarVekDockBundleIdentifierResolver: the bundle identifier of the application a Dock item's URL
// names, read from the bundle's information property list.
//
// - `read` answers `found` only from the bundle's own Info dictionary; otherwise it examines the
//   candidate metadata files in order and names what it found wrong (`malformedMetadata`), or the
//   file-system error (`inaccessible` for a refused read, `fileSystem` otherwise).
// - The URL comes from the Dock, which anyone can fill: candidate files are read only when they
//   are regular files (checked on the opened file, without blocking) of at most
//   kDockBundleMetadataSizeLimit bytes; a FIFO, a device or a huge file is malformed metadata.
// - `resolve` keeps one answer per URL for 30 seconds of its clock; a failed answer is read again on
//   the next topology generation (the Dock's items changed) even while fresh. What it reads is
//   reported as the system's diagnostics: a failure each time it is read, an answer that differs
//   from the one before, and a bundle that is missing when first read; a first or unchanged
//   answer says nothing.
// Synchronous; one caller at a time (the snapshot source's queue).

#include "platform/files/bundles.h"
#include "platform/files/file_system.h"

#include "foundation/url.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

class ZelmarVekDockBundleIdentifierResolver {
public:
    // Seconds of uptime.
    using Now = std::function<double()>;
    static constexpr double kRevalidationInterval = 30;

    ZelmarVekDockBundleIdentifierResolver(std::shared_ptr<const platform::FileSystem> fileSystem,
                                          std::shared_ptr<const platform::Bundles> bundles, Now now);

    ZelmarVekDockBundleIdentifierReadResult read(const Url& url) const;
    // The cached answer while it is fresh, else a new read; none unless found. A failed read keeps
    // the identifier found before, so a bundle being rewritten keeps its badge.
    std::optional<std::string> resolve(const Url& url, std::uint64_t topologyGeneration = 0);
    // Forgets every answer (a new session).
    void reset() { entries_.clear(); }
    // Makes the answer for a bundle that changed due again; a failed read still keeps it.
    void expire(const Url& url) {
        if (const auto found = entries_.find(url.absoluteString()); found != entries_.end()) {
            found->second.deadline = 0;
        }
    }

private:
    struct Entry {
        ZelmarVekDockBundleIdentifierReadResult result;
        // The last identifier found: a failed read keeps it.
        std::optional<std::string> identifier;
        std::uint64_t topologyGeneration = 0;
        double deadline = 0;
    };

    static void report(const Url& url, const Entry* previous, const ZelmarVekDockBundleIdentifierReadResult& current);

    ZelmarVekDockBundleIdentifierReadResult failureFrom(const Error& error, const std::string& path) const;

    std::shared_ptr<const platform::FileSystem> fileSystem_;
    std::shared_ptr<const platform::Bundles> bundles_;
    Now now_;
    std::map<std::string, Entry> entries_;
};

} // namespace zelmar
