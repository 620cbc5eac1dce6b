/*
 * Scans application folders for bundles and gathers the names of each from its information
 * property list, its translations and the file system. candidates starts walk once for each
 * distinct root, walk descends and hands the bundles to candidate, and candidate reads the
 * metadata through infoDictionary. bundleIdentifier uses the same reader for a single bundle,
 * while registeredApplication asks the name service and scans nothing. The methods store no
 * result, so a caller that wants to reuse one has to keep it.
 */
#include "dock/mirror/handoff/zelmar_vek_handoff_application_locator.h"

#include "platform/files/bundle_localizations.h"
#include "platform/files/bundles.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/text.h"

#include <array>
#include <set>

namespace zelmar {
namespace {

constexpr std::array<std::string_view, 2> kNameKeys = {"CFBundleDisplayName", "CFBundleName"};

// A missing key and a value that is not a string both give nullopt.
std::optional<std::string> stringValue(const PlistDictionary& dictionary, std::string_view key) {
    const PlistValue* value = dictionary.find(key);
    const std::string* text = value != nullptr ? value->asString() : nullptr;
    return text != nullptr ? std::optional(*text) : std::nullopt;
}

} // namespace

// The limit on entries applies to each root separately. The root is level 1, so a depth of 2 finds
// applications in the root and in its direct subfolders, but opens no folder below those.
std::vector<HandoffApplicationCandidate>
ZelmarVekHandoffApplicationLocator::candidates(const std::vector<Url>& roots, const std::vector<std::string>& languages,
                                               std::size_t entries, std::size_t depth) const {
    std::vector<HandoffApplicationCandidate> result;
    std::set<std::string> visited;
    for (const Url& root : roots) {
        const std::string path = root.path();
        // Two roots that lead to the same folder through links are scanned once. A root that does
        // not exist is passed over without a log entry.
        if (!visited.insert(Url::fileURL(fileSystem_->resolvingSymlinks(path)).standardized().path()).second ||
            !fileSystem_->stat(path, platform::StatLinks::follow)) {
            continue;
        }
        // Only tests that the root can be read, because walk reports an unreadable folder as
        // completed; walk lists it again.
        if (const auto listing = fileSystem_->listDirectory(path); !listing) {
            Loggers::dock.error("Could not enumerate Handoff application directory %{public}s", path);
            continue;
        }
        std::vector<HandoffApplicationCandidate> found;
        std::size_t count = 0;
        const bool complete = walk(root, 1, depth, entries, count, languages, found);
        if (currentTaskIsCancelled()) {
            // Drops the finished roots as well, so after a cancellation an empty result does not
            // mean that nothing is installed.
            return {};
        }
        if (complete) {
            // A root's candidates are taken whole or not at all; one that goes over the limit adds
            // nothing, and the next root starts counting from zero.
            result.insert(result.end(), found.begin(), found.end());
        } else {
            Loggers::dock.notice("Handoff application search exceeded %{public}ld entries while inspecting %{public}s",
                                 static_cast<long>(entries), path);
        }
    }
    return result;
}

// False means cancelled or over the limit, and it ends the whole walk of the root. An unreadable
// subfolder returns true, so its siblings are still visited.
bool ZelmarVekHandoffApplicationLocator::walk(const Url& folder, std::size_t level, std::size_t depth,
                                              std::size_t entries, std::size_t& count,
                                              const std::vector<std::string>& languages,
                                              std::vector<HandoffApplicationCandidate>& found) const {
    const auto listing = fileSystem_->listDirectory(folder.path());
    if (!listing) {
        Loggers::dock.error("Failed to enumerate Handoff application candidates at %{public}s: %{public}@",
                            folder.path(), listing.error());
        return true;
    }
    for (const std::string& name : *listing) {
        if (name.starts_with(".")) {
            continue;
        }
        // The count is shared by all levels of one root. With a limit of 3, the third entry is
        // still handled and a fourth stops the walk; names starting with a dot were skipped before
        // and cost nothing.
        if (currentTaskIsCancelled() || ++count > entries) {
            return false;
        }
        const Url entry = folder.appendingPathComponent(name);
        const auto values = fileMetadata_->resourceValues(entry);
        if (!values) {
            Loggers::dock.error("Failed to inspect Handoff application candidate at %{public}s: %{public}@",
                                entry.path(), values.error());
            continue;
        }
        // Tested before the directory case, so the walk does not descend into an application, and
        // helpers inside it are not listed.
        if (values->isApplication.value_or(false)) {
            const Url bundle = Url::fileURL(entry.path(), DirectoryHint::isDirectory);
            if (auto made = candidate(bundle, fileMetadata_->localizedName(bundle.path()), languages)) {
                found.push_back(std::move(*made));
            }
        } else if (values->isDirectory.value_or(false) && !values->isPackage.value_or(false) && level < depth) {
            if (!walk(Url::fileURL(entry.path(), DirectoryHint::isDirectory), level + 1, depth, entries, count,
                      languages, found)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<HandoffApplicationCandidate>
ZelmarVekHandoffApplicationLocator::candidate(const Url& bundle, const std::optional<std::string>& localizedName,
                                              const std::vector<std::string>& languages) const {
    const std::optional<PlistDictionary> info = infoDictionary(bundle);
    if (!info) {
        return std::nullopt;
    }
    // The file name goes in first, so the set is not empty even when the metadata names nothing.
    HandoffApplicationCandidate made{bundle, {bundle.lastPathComponent()}};
    if (localizedName) {
        made.names.insert(*localizedName);
    }
    const std::optional<std::string> region = stringValue(*info, "CFBundleDevelopmentRegion");
    for (const std::string_view key : kNameKeys) {
        const std::optional<std::string> value = stringValue(*info, key);
        if (value) {
            made.names.insert(*value);
        }
        // The fallback is the plain value, then the key itself. With the value "Notes" and the
        // translation "Notizen", both become names; with neither, the result equals the key and is
        // left out, or the application would be shown as "CFBundleName".
        const std::string translated = platform::localizedInfoString(*fileSystem_, bundle, key, languages, region)
                                           .value_or(value.value_or(std::string(key)));
        if (translated != key) {
            made.names.insert(translated);
        }
    }
    return made;
}

std::optional<PlistDictionary> ZelmarVekHandoffApplicationLocator::infoDictionary(const Url& bundle) const {
    const auto data = platform::readInfoPlistData(*fileSystem_, bundle);
    const auto info = data ? readPlist(*data) : Expected<PlistValue, Error>(unexpected(data.error()));
    // A failed read, a failed parse and a list whose top level is not a dictionary all end in the
    // same log entry and nullopt.
    if (const PlistDictionary* dictionary = info ? info->asDictionary() : nullptr) {
        return *dictionary;
    }
    Loggers::dock.error("Could not read installed Handoff application metadata at %{public}s", bundle.path());
    return std::nullopt;
}

// An identifier of nothing but whitespace counts as missing; any other is returned untrimmed.
std::optional<std::string> ZelmarVekHandoffApplicationLocator::bundleIdentifier(const Url& bundle) const {
    const std::optional<PlistDictionary> info = infoDictionary(bundle);
    if (!info) {
        return std::nullopt;
    }
    if (std::optional<std::string> identifier = stringValue(*info, "CFBundleIdentifier");
        identifier && !trimmingWhitespaceAndNewlines(*identifier).empty()) {
        return identifier;
    }
    Loggers::dock.notice("No bundle identifier in installed Handoff application at %{public}s", bundle.path());
    return std::nullopt;
}

// Without a name service the answer is nullopt, the same as for an unknown name.
std::optional<Url> ZelmarVekHandoffApplicationLocator::registeredApplication(const std::string& name) const {
    const std::optional<std::string> path =
        applicationNames_ ? applicationNames_->fullPathForApplication(name) : std::nullopt;
    return path ? std::optional(Url::fileURL(*path, DirectoryHint::isDirectory)) : std::nullopt;
}

} // namespace zelmar
