#pragma once

// The standard loader of the Wine icon provider: the icon of the Windows program a process runs
// under a Wine loader, read from the ".exe" the loader mapped into the process's memory.
//
// `loadWineIcon` checks that the process runs a Wine loader (`isWineExecutablePath`), walks its
// mapped regions (at most 1,000,000, each executable path read once, cancellation checked before
// each region) and rebuilds the first executable's icon group as ICO bytes. An icon is taken only
// when the process's start time still equals the one read first, so a process that ended or whose
// identifier was reused during the walk gives `notApplicable`, never another process's icon.
// Executables are outside input: they are only read, never run; files over 512 MiB are refused
// before they are read, and the extraction bounds its output (zelmar_vek_portable_executable_icon.h).
// Runs on any thread; it blocks on the system and the disk.

#include "platform/apps/process_control.h"
#include "platform/files/file_system.h"

#include "foundation/bytes.h"
#include "foundation/url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

class ZelmarVekWineIconLoadResult {
public:
    struct Icon {
        Bytes data;
        Url executableURL;
        bool operator==(const Icon&) const = default;
    };
    struct Failure {
        std::string message;
        bool operator==(const Failure&) const = default;
    };
    struct NotApplicable {
        bool operator==(const NotApplicable&) const = default;
    };
    struct NoIcon {
        bool operator==(const NoIcon&) const = default;
    };
    using Value = std::variant<Icon, Failure, NotApplicable, NoIcon>;

    static ZelmarVekWineIconLoadResult icon(Bytes data, Url executableURL) {
        return {Icon{std::move(data), std::move(executableURL)}};
    }
    static ZelmarVekWineIconLoadResult failure(std::string message) { return {Failure{std::move(message)}}; }
    static ZelmarVekWineIconLoadResult notApplicable() { return {NotApplicable{}}; }
    static ZelmarVekWineIconLoadResult noIcon() { return {NoIcon{}}; }

    const Value& value() const { return value_; }
    bool operator==(const ZelmarVekWineIconLoadResult&) const = default;

private:
    ZelmarVekWineIconLoadResult(Value value) : value_(std::move(value)) {}

    Value value_;
};

struct WineIconLoaderFacilities {
    std::shared_ptr<const platform::ProcessControl> processes;
    std::shared_ptr<const platform::FileSystem> files;
};

inline constexpr std::int64_t kWineRegionLimit = 1'000'000;
inline constexpr std::int64_t kWineExecutableSizeLimit = 536'870'912;

ZelmarVekWineIconLoadResult loadWineIcon(std::int32_t processIdentifier, const WineIconLoaderFacilities& facilities);

// A Wine loader: a last path component "wine" or "wine64", or "wine…preloader", or a path with both
// a "wine" and a "lib" component (any case).
bool isWineExecutablePath(const std::string& path);

// One mapped executable's icon as ICO bytes, a failure message, or nothing (not a regular file, no
// icon in it).
std::optional<std::variant<Bytes, std::string>> readExecutableIcon(const Url& url, const platform::FileSystem& files);

} // namespace zelmar
