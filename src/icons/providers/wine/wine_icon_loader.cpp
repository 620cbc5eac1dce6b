/*
 * Finds the icon of the Windows program a Wine process is running by walking the files mapped into
 * that process. loadWineIcon first checks that the process's own executable looks like a Wine
 * loader, then tries each distinct mapped .exe until one yields an icon. The process start time is
 * taken before anything else and compared again later, because a process identifier can be reused
 * while the walk runs. Cancellation and vanished processes end as not applicable, while read
 * problems are kept as text and reported only if no icon turns up.
 */
#include "icons/providers/wine/wine_icon_loader.h"

#include "icons/providers/zelmar_vek_portable_executable_icon.h"

#include "foundation/async/cancellation.h"
#include "foundation/text/lossy_utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <unordered_set>

namespace zelmar {

namespace {

using Result = ZelmarVekWineIconLoadResult;

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes stay
// intact.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// The text up to the first NUL, with invalid UTF-8 replaced, as a name read from the system is.
std::string systemName(const std::string& raw) {
    // Without a NUL, find returns npos and the minimum falls back to the full size.
    const std::string_view name(raw.data(), std::min(raw.find('\0'), raw.size()));
    return decodingUtf8Lossily(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

// A start time that cannot be read counts as a different process.
bool sameStart(const platform::ProcessControl& processes, std::int32_t pid, const platform::ProcessStartTime& kept) {
    const Expected<platform::ProcessStartTime, Error> again = processes.startTime(pid);
    return again && *again == kept;
}

std::string tooLarge(const Url& url) {
    return "Mapped WINE executable is too large to inspect at " + url.path();
}

std::string unreadable(const Url& url, const Error& error) {
    return "Could not read mapped WINE executable at " + url.path() + ": " + error.localizedDescription();
}

} // namespace

// Case is ignored and whole path components are compared: /opt/Wine/lib/loader matches through its
// wine and lib folders, /opt/winery/lib/loader does not. A last component such as wine64-preloader
// is enough by itself.
bool isWineExecutablePath(const std::string& path) {
    std::vector<std::string> components = Url::fileURL(path).pathComponents();
    for (std::string& component : components) {
        component = lowercased(std::move(component));
    }
    const std::string last = components.empty() ? std::string() : components.back();
    if (last == "wine" || last == "wine64") {
        return true;
    }
    if (last.starts_with("wine") && last.ends_with("preloader")) {
        return true;
    }
    const auto has = [&components](std::string_view name) {
        return std::find(components.begin(), components.end(), name) != components.end();
    };
    return has("wine") && has("lib");
}

// Has three outcomes: icon bytes, a failure text, or nothing when the path is no regular file or
// the executable holds no icon.
std::optional<std::variant<Bytes, std::string>> readExecutableIcon(const Url& url, const platform::FileSystem& files) {
    const std::string path = url.path();
    const Expected<platform::FileStatus, Error> status = files.stat(path, platform::StatLinks::follow);
    if (!status) {
        return unreadable(url, status.error());
    }
    if (!S_ISREG(status->mode)) {
        return std::nullopt;
    }
    // A file exactly at the limit is still read; the same limit is given to readFile because the
    // size can change in between.
    if (status->size > kWineExecutableSizeLimit) {
        return tooLarge(url);
    }
    Expected<Bytes, Error> bytes = files.readFile(path, static_cast<std::size_t>(kWineExecutableSizeLimit));
    if (!bytes) {
        // The file grew past the limit after it was looked at.
        if (bytes.error().is(ErrorDomain::posix, EFBIG)) {
            return tooLarge(url);
        }
        return unreadable(url, bytes.error());
    }
    std::optional<std::vector<std::uint8_t>> icon = ZelmarVekPortableExecutableIcon::extractICO(*bytes);
    if (!icon) {
        return std::nullopt;
    }
    return Bytes(std::move(*icon));
}

// Both facilities are dereferenced unchecked and must not be null.
ZelmarVekWineIconLoadResult loadWineIcon(std::int32_t processIdentifier, const WineIconLoaderFacilities& facilities) {
    const platform::ProcessControl& processes = *facilities.processes;
    const Expected<platform::ProcessStartTime, Error> started = processes.startTime(processIdentifier);
    if (!started) {
        return Result::notApplicable();
    }
    const Expected<std::string, Error> executable = processes.executablePath(processIdentifier);
    if (!executable) {
        return Result::notApplicable();
    }
    const std::string loaderPath = systemName(*executable);
    if (loaderPath.empty() || !isWineExecutablePath(loaderPath)) {
        return Result::notApplicable();
    }

    // Holds standardized paths, so an executable mapped in several regions is read once.
    std::unordered_set<std::string> inspected;
    std::optional<std::string> lastFailure;
    std::optional<Result> answer;
    std::int64_t regions = 0;
    std::uint64_t nextAddress = 0;
    bool cancelled = false;
    const Expected<void, Error> walked =
        processes.forEachMappedRegion(processIdentifier, [&](const platform::MappedRegion& region) {
            if (currentTaskIsCancelled()) {
                cancelled = true;
                return false;
            }
            const std::string name = systemName(region.path);
            if (!name.empty()) {
                const Url url = Url::fileURL(name).standardized();
                if (lowercased(url.pathExtension()) == "exe" && inspected.insert(url.path()).second) {
                    if (std::optional<std::variant<Bytes, std::string>> read =
                            readExecutableIcon(url, *facilities.files)) {
                        if (std::string* failure = std::get_if<std::string>(&*read)) {
                            // A failure does not end the walk: a later executable may still give
                            // an icon, and a later failure replaces this text.
                            lastFailure = std::move(*failure);
                        } else {
                            // Checked after the read, so an icon found in a process that has since
                            // taken over the identifier is not reported.
                            answer = sameStart(processes, processIdentifier, *started)
                                         ? Result::icon(std::move(std::get<Bytes>(*read)), url)
                                         : Result::notApplicable();
                            return false;
                        }
                    }
                }
            }
            ++regions;
            // Guards the sum below against wrapping. A region of 4096 bytes starting 4096 below
            // 2^64 leaves a difference of 4095, so the walk stops; the region has already been
            // counted.
            if (region.size > std::numeric_limits<std::uint64_t>::max() - region.start) {
                return false;
            }
            // Regions come in address order; one that ends at or before where the last one ended
            // stops the walk, as a table that changed under the reader would.
            const std::uint64_t asked = nextAddress;
            nextAddress = region.start + region.size;
            // If one region ended at 0x3000 and the next ends at 0x2000, the comparison fails and
            // the walk stops.
            return asked < nextAddress && regions < kWineRegionLimit;
        });
    if (cancelled) {
        return Result::notApplicable();
    }
    if (answer) {
        return std::move(*answer);
    }
    const std::string pid = std::to_string(processIdentifier);
    // Tested before lastFailure, so reaching the limit is reported even if an executable could not
    // be read earlier.
    if (regions >= kWineRegionLimit) {
        return Result::failure("Stopped WINE icon inspection for pid " + pid + " after " +
                               std::to_string(kWineRegionLimit) + " mapped regions");
    }
    // Once a region has been counted, an error from the walk itself is ignored.
    if (regions > 0) {
        return lastFailure ? Result::failure(std::move(*lastFailure)) : Result::noIcon();
    }
    // No region was seen. A process that ended or was replaced explains that, so only an unchanged
    // one is reported as a failure.
    if (!sameStart(processes, processIdentifier, *started)) {
        return Result::notApplicable();
    }
    // Stays 0 when the walk succeeded but delivered no regions.
    const std::int64_t errorNumber = walked ? 0 : walked.error().code;
    return Result::failure("Could not inspect mapped regions for WINE pid " + pid + ", libproc error " +
                           std::to_string(errorNumber));
}

} // namespace zelmar
