#include "dock/mirror/zelmar_vek_dock_bundle_identifier_resolver.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

#include <cerrno>

namespace zelmar {
namespace {

using Failure = ZelmarVekDockBundleIdentifierFailure;
using Result = ZelmarVekDockBundleIdentifierReadResult;

constexpr std::string_view kCandidates[] = {"Contents/Info-macos.plist",  "Contents/Info.plist",
                                            "Resources/Info-macos.plist", "Resources/Info.plist",
                                            "Info-macos.plist",           "Info.plist"};

bool isMissing(const Error& error) {
    return error.is(ErrorDomain::posix, ENOENT) || error.is(ErrorDomain::posix, ENOTDIR) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile);
}

std::optional<std::string> usableIdentifier(const PlistValue& info) {
    const PlistValue* value = info.find("CFBundleIdentifier");
    const std::string* text = value ? value->asString() : nullptr;
    return text && !trimmingWhitespaceAndNewlines(*text).empty() ? std::optional<std::string>(*text) : std::nullopt;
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

ZelmarVekDockBundleIdentifierResolver::ZelmarVekDockBundleIdentifierResolver(
    std::shared_ptr<const platform::FileSystem> fileSystem, std::shared_ptr<const platform::Bundles> bundles, Now now)
    : fileSystem_(std::move(fileSystem)), bundles_(std::move(bundles)), now_(std::move(now)) {}

Result ZelmarVekDockBundleIdentifierResolver::failureFrom(const Error& error, const std::string& path) const {
    const bool refused = error.is(ErrorDomain::cocoa, 257) || error.is(ErrorDomain::posix, EACCES) ||
                         error.is(ErrorDomain::posix, EPERM);
    return Result::failed(refused ? Failure::Kind::inaccessible : Failure::Kind::fileSystem,
                          path + ": " + error.domain + " " + std::to_string(error.code) + ", " +
                              error.localizedDescription());
}

Result ZelmarVekDockBundleIdentifierResolver::read(const Url& url) const {
    if (!url.isFileURL()) {
        return Result::failed(Failure::Kind::fileSystem, "The application URL is not a file URL");
    }
    const std::string bundlePath = url.path();
    if (Expected<platform::FileStatus, Error> status = fileSystem_->stat(bundlePath, platform::StatLinks::follow);
        !status) {
        return isMissing(status.error()) ? Result::missing() : failureFrom(status.error(), bundlePath);
    }
    if (const std::optional<platform::Bundle> bundle = bundles_->open(url)) {
        if (std::optional<std::string> identifier = usableIdentifier(bundle->info)) {
            return Result::found(std::move(*identifier));
        }
    }
    for (const std::string_view candidate : kCandidates) {
        const std::string path = url.appendingPathComponent(candidate).path();
        // Only a regular file of a sane size is read: anything else at the path is no metadata.
        Expected<Bytes, Error> bytes = fileSystem_->readFile(path, kDockBundleMetadataSizeLimit);
        if (!bytes) {
            if (isMissing(bytes.error())) {
                continue;
            }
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
        if (usableIdentifier(*parsed)) {
            return Result::failed(Failure::Kind::malformedMetadata, "Core Foundation returned no usable bundle "
                                                                    "identifier for " +
                                                                        bundlePath + ", despite metadata at " + path);
        }
        return Result::failed(Failure::Kind::malformedMetadata, "Missing or invalid CFBundleIdentifier in " + path);
    }
    return Result::failed(Failure::Kind::malformedMetadata, "No readable bundle metadata under " + bundlePath);
}

std::optional<std::string> ZelmarVekDockBundleIdentifierResolver::resolve(const Url& url,
                                                                          std::uint64_t topologyGeneration) {
    const double now = now_();
    const auto found = entries_.find(url.absoluteString());
    if (found != entries_.end() && now < found->second.deadline &&
        !(found->second.result.kind == Result::Kind::failure &&
          found->second.topologyGeneration != topologyGeneration)) {
        return found->second.identifier;
    }
    Entry entry{read(url), std::nullopt, topologyGeneration, now + kRevalidationInterval};
    report(url, found != entries_.end() ? &found->second : nullptr, entry.result);
    if (entry.result.kind == Result::Kind::found) {
        entry.identifier = entry.result.identifier;
    } else if (entry.result.kind == Result::Kind::failure && found != entries_.end()) {
        entry.identifier = found->second.identifier;
    }
    std::optional<std::string> identifier = entry.identifier;
    entries_.insert_or_assign(url.absoluteString(), std::move(entry));
    return identifier;
}

void ZelmarVekDockBundleIdentifierResolver::report(const Url& url, const Entry* previous, const Result& current) {
    const bool changed = previous != nullptr && !(previous->result == current);
    switch (current.kind) {
    case Result::Kind::failure:
        Loggers::dock.error("Resolving the Dock bundle identifier failed for %{public}s: %{public}s, %{public}s",
                            url.absoluteString(), std::string(Failure::rawValue(current.failure.kind)),
                            current.failure.description);
        break;
    case Result::Kind::found:
        if (changed) {
            Loggers::dock.notice(
                "Dock application metadata became available or changed at %{public}s, bundle identifier %{public}s",
                url.absoluteString(), current.identifier);
        }
        break;
    case Result::Kind::missing:
        if (changed || previous == nullptr) {
            Loggers::dock.notice("Dock application path is missing at %{public}s, retaining a confirmed missing result",
                                 url.absoluteString());
        }
        break;
    }
}

} // namespace zelmar
