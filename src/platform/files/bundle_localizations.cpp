/*
 * Looks up one localized Info.plist text by turning the caller's languages into an ordered list of
 * folder names and reading the strings file of each in turn. The list is built first and holds no
 * duplicates, so each folder is tried at most once. A file that cannot be read or parsed passes
 * the search on, and the first one that parses ends it, with or without the key.
 */
#include "platform/files/bundle_localizations.h"

#include "platform/files/bundles.h"
#include "platform/files/file_system.h"

#include "foundation/plist/strings_table.h"

#include <algorithm>
#include <cctype>

namespace zelmar::platform {
namespace {

// A language or region names a folder inside the bundle, so only plain names are taken.
bool isPlainLocalization(std::string_view name) {
    // Slashes and dots are refused, so a name such as "../x" never becomes part of a path. The
    // unsigned char parameter matters because std::isalnum is undefined for negative values.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

void addLocalization(std::vector<std::string>& localizations, std::string name) {
    // The first occurrence keeps its place, so callers may add variants freely and an earlier
    // language stays ahead of a later one.
    if (isPlainLocalization(name) &&
        std::find(localizations.begin(), localizations.end(), name) == localizations.end()) {
        localizations.push_back(std::move(name));
    }
}

} // namespace

// The localization folders to look in, in order: each language as given, with the other separator,
// and without its region; then the bundle's development region, English and the base localization.
std::vector<std::string> bundleLocalizationCandidates(const std::vector<std::string>& languages,
                                                      const std::optional<std::string>& developmentRegion) {
    std::vector<std::string> localizations;
    for (const std::string& language : languages) {
        addLocalization(localizations, language);
        std::string swapped = language;
        // Both spellings are made whatever the input used; the one equal to the input is dropped
        // as a duplicate. "pt_BR" yields "pt_BR", "pt-BR", "pt".
        std::replace_if(
            swapped.begin(), swapped.end(), [](char c) { return c == '_' || c == '-'; }, '-');
        addLocalization(localizations, swapped);
        std::replace(swapped.begin(), swapped.end(), '-', '_');
        addLocalization(localizations, swapped);
        // Without a separator this is the whole name again, which is dropped as a duplicate.
        addLocalization(localizations, language.substr(0, language.find_first_of("_-")));
    }
    if (developmentRegion) {
        addLocalization(localizations, *developmentRegion);
    }
    addLocalization(localizations, "en");
    addLocalization(localizations, "Base");
    return localizations;
}

std::optional<std::string> localizedInfoString(const FileSystem& fileSystem, const Url& bundleURL, std::string_view key,
                                               const std::vector<std::string>& languages,
                                               const std::optional<std::string>& developmentRegion) {
    const std::string resources = bundleURL.appendingPathComponent("Contents", DirectoryHint::isDirectory)
                                      .appendingPathComponent("Resources", DirectoryHint::isDirectory)
                                      .path();
    for (const std::string& localization : bundleLocalizationCandidates(languages, developmentRegion)) {
        const Expected<Bytes, Error> strings =
            fileSystem.readFile(resources + "/" + localization + ".lproj/InfoPlist.strings", kInfoPlistSizeLimit);
        if (!strings) {
            continue;
        }
        const std::optional<StringsTable> table = readStringsTable(*strings);
        if (!table) {
            continue;
        }
        // No later localization is asked once a table has parsed, even when the key is absent from
        // it.
        const auto found = table->find(std::string(key));
        return found == table->end() ? std::nullopt : std::optional(found->second);
    }
    return std::nullopt;
}

} // namespace zelmar::platform
