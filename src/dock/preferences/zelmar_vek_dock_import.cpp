/*
 * Turns the Dock's preference dictionary into palette items, a tile size and a location, and
 * merges the items into a palette. `readFromDock` fetches the dictionary for `parse`, which goes
 * through the lists with `readItems` and `readTile`; a tile that cannot be used is logged and
 * skipped, so the others still arrive. `mergeItems` works on the parsed result: one set of paths
 * keeps duplicates out, applications go before the first divider, other items before the last
 * trash item, and positions are numbered anew.
 */
#include "dock/preferences/zelmar_vek_dock_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>

#include "foundation/double_description.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/templates/palette_preset.h"
#include "platform/system/preferences.h"

namespace zelmar {

namespace {

constexpr std::string_view kStaticOnly = "static-only";
constexpr std::string_view kStaticApps = "static-apps";
constexpr std::string_view kPersistentApps = "persistent-apps";
constexpr std::string_view kStaticOthers = "static-others";
constexpr std::string_view kPersistentOthers = "persistent-others";
constexpr std::string_view kTileSize = "tilesize";
constexpr std::string_view kOrientation = "orientation";
constexpr std::string_view kPinning = "pinning";

constexpr double kMinimumTileSize = 16;
constexpr double kMaximumTileSize = 128;

// "_CFURLStringType": how "_CFURLString" is written.
constexpr double kPathStringType = 0;
constexpr double kURLStringType = 15;
// "file-type" of a folder.
constexpr double kFolderFileType = 3;

struct SpacerTileType {
    std::string_view tileType;
    PaletteSpacerKind kind;
};
// `readTile` compares the tile type with these rows, so a further spacer type needs just another
// row.
constexpr std::array kSpacerTileTypes = {SpacerTileType{"spacer-tile", PaletteSpacerKind::regular},
                                         SpacerTileType{"small-spacer-tile", PaletteSpacerKind::small},
                                         SpacerTileType{"flex-spacer-tile", PaletteSpacerKind::flexible}};
constexpr std::string_view kFileTile = "file-tile";
constexpr std::string_view kDirectoryTile = "directory-tile";

// A missing value, a value of another kind and an empty dictionary all give null, so nested
// lookups can be chained and tested once at the end.
const PlistDictionary* nonEmptyDictionary(const PlistValue* value) {
    const PlistDictionary* dictionary = value ? value->asDictionary() : nullptr;
    return dictionary && !dictionary->empty() ? dictionary : nullptr;
}

// A stored value as a log line shows it: texts as they are, other values in their short form.
std::string storedValueText(const PlistValue& value) {
    if (const std::string* text = value.asString()) {
        return *text;
    }
    if (const std::optional<double> real = value.asReal()) {
        return doubleDescription(*real);
    }
    return value.summary();
}

// A number that is not a Boolean (the two are distinct kinds in a property list).
std::optional<double> numberValue(const PlistValue* value) {
    return value ? value->asNumber() : std::nullopt;
}

void logMalformedTile(std::string_view key, std::size_t index) {
    Loggers::dock.error("Could not import malformed macOS Dock tile at %{public}s[%{public}ld]", key, index);
}

void logUnsupportedTile(std::string_view key, std::size_t index) {
    Loggers::dock.error("Could not import unsupported or malformed macOS Dock tile at %{public}s[%{public}ld]", key,
                        index);
}

// The file URL the tile's location names, when it is a usable one.
std::optional<Url> tileURL(const PlistDictionary& fileData, const std::string& location) {
    const std::optional<double> type = numberValue(fileData.find("_CFURLStringType"));
    std::optional<Url> url;
    // An empty optional equals neither constant, so a missing type is not mistaken for 0, the path
    // form.
    if (type == kPathStringType) {
        // A relative path has no base to resolve against: "/Applications/A.app" becomes a URL,
        // "Applications/A.app" does not.
        if (location.starts_with('/')) {
            url = Url::fileURL(location);
        }
    } else if (type == kURLStringType) {
        if (Expected<Url, UrlParseError> parsed = Url::parse(location)) {
            url = std::move(*parsed);
        }
    }
    // The URL form can parse with another scheme, such as https, so the check for a file URL is
    // needed after parsing as well.
    if (!url || !url->isFileURL() || url->path().empty()) {
        return std::nullopt;
    }
    return url;
}

PaletteItemKind itemKind(const Url& url, std::string_view tileType, const PlistDictionary& fileData,
                         bool holdsApplications) {
    // In an application list the item is an app whatever its extension. In the other lists the
    // extension is tested before the directory type, because an app bundle is itself a directory;
    // "Tool.APP" matches too, as the extension is lowercased.
    if (holdsApplications || lowercased(url.pathExtension()) == "app") {
        return PaletteItemKind::app;
    }
    if (tileType == kDirectoryTile || numberValue(fileData.find("file-type")) == kFolderFileType) {
        return PaletteItemKind::folder;
    }
    return PaletteItemKind::file;
}

std::optional<double> readTileSize(const PlistDictionary& domain) {
    const PlistValue* value = domain.find(kTileSize);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<double> size = value->asNumber();
    // Out-of-range sizes are dropped, not clamped: 16 and 128 are kept, 200 gives no size. A
    // missing size is silent, an unusable one is logged.
    if (size && std::isfinite(*size) && *size >= kMinimumTileSize && *size <= kMaximumTileSize) {
        return size;
    }
    Loggers::dock.error("Could not import invalid macOS Dock tile size %{public}s", storedValueText(*value));
    return std::nullopt;
}

PreferredPaletteLocation readLocation(const PlistDictionary& domain) {
    // The Dock preset supplies the edge and the anchor, and each is replaced only by a usable
    // stored value.
    PreferredPaletteLocation location = PalettePreset::dock().preferredLocation;
    if (const PlistValue* orientation = domain.find(kOrientation)) {
        const std::string* text = orientation->asString();
        if (const std::optional<PaletteEdge> edge = text ? fromRawValue<PaletteEdge>(*text) : std::nullopt) {
            location.edge = *edge;
        } else {
            Loggers::dock.error("Could not import invalid macOS Dock orientation %{public}s",
                                storedValueText(*orientation));
        }
    }
    // Has to follow the orientation, since the meaning of "start" and "end" depends on the edge
    // chosen above. Without a pinning value the preset's anchor stays, even if the edge has
    // changed.
    if (const PlistValue* pinning = domain.find(kPinning)) {
        const std::string* text = pinning->asString();
        const bool horizontal = isHorizontal(location.edge);
        if (text && *text == "start") {
            // The corners swap between the two directions: "start" is `cornerMin` on a horizontal
            // edge and `cornerMax` on a vertical one, and "end" is the reverse.
            location.anchor = horizontal ? PaletteAnchor::cornerMin : PaletteAnchor::cornerMax;
        } else if (text && *text == "end") {
            location.anchor = horizontal ? PaletteAnchor::cornerMax : PaletteAnchor::cornerMin;
        } else if (text && *text == "middle") {
            location.anchor = PaletteAnchor::center;
        } else {
            Loggers::dock.error("Could not import invalid macOS Dock pinning %{public}s", storedValueText(*pinning));
        }
    }
    return location;
}

// Items of the kinds that have no file are imported however often they occur; a file-system item
// only when no earlier one has its path.
std::vector<PaletteItem> keptItems(const std::vector<PaletteItem>& imported, std::unordered_set<std::string>& taken) {
    std::vector<PaletteItem> kept;
    for (const PaletteItem& item : imported) {
        // The insertion both tests and records the path, so a repeat within this list is dropped,
        // and so is one in a later call with the same set. Items without a file do not touch the
        // set.
        if (!item.isFileSystemItem() || taken.insert(item.path).second) {
            // Each copy gets a fresh identifier, so merging the same import again does not repeat
            // identifiers.
            kept.push_back(PaletteItem::replacingIdentifier(item, Uuid::random()));
        }
    }
    return kept;
}

// Within each section, in order from 1; dividers keep theirs.
void numberItemsBySection(std::vector<PaletteItem>& items) {
    // App, app, divider, file are numbered 1, 2, unchanged, 1.
    std::int64_t count = 1;
    for (PaletteItem& item : items) {
        if (item.kind == PaletteItemKind::divider) {
            count = 1;
        } else {
            item.savedPosition = count++;
        }
    }
}

} // namespace

std::optional<ZelmarVekDockImport> ZelmarVekDockImport::readFromDock(platform::Preferences& preferences) {
    const std::shared_ptr<platform::PreferenceDomain> domain = preferences.domain(platform::PreferenceDomains::dock);
    std::optional<PlistDictionary> contents;
    // Synchronized before copying so that recent changes by other processes are seen. A missing
    // domain, a failed step and an empty dictionary all end in the same log line and no import.
    if (domain && domain->synchronize()) {
        if (Expected<PlistDictionary, Error> all = domain->copyAll(); all && !all->empty()) {
            contents = std::move(*all);
        }
    }
    if (!contents) {
        Loggers::dock.error("Could not read macOS Dock preferences to create a palette");
        return std::nullopt;
    }
    return parse(*contents);
}

ZelmarVekDockImport ZelmarVekDockImport::parse(const PlistDictionary& domain) {
    const PlistValue* staticOnly = domain.find(kStaticOnly);
    // Only a Boolean true counts; the number 1 or a text leaves the persistent lists in use.
    const bool readsStaticListsOnly = staticOnly && staticOnly->isBoolean() && staticOnly->asBool() == true;
    // The static lists come first, so when a path is in both lists its static tile is the one that
    // `mergeItems` keeps.
    std::vector<std::string_view> applicationKeys = {kStaticApps};
    std::vector<std::string_view> otherKeys = {kStaticOthers};
    if (!readsStaticListsOnly) {
        applicationKeys.push_back(kPersistentApps);
        otherKeys.push_back(kPersistentOthers);
    }
    ZelmarVekDockImport imported;
    for (const std::string_view key : applicationKeys) {
        std::vector<PaletteItem> items = readItems(domain, key, true);
        std::move(items.begin(), items.end(), std::back_inserter(imported.applications));
    }
    for (const std::string_view key : otherKeys) {
        std::vector<PaletteItem> items = readItems(domain, key, false);
        std::move(items.begin(), items.end(), std::back_inserter(imported.otherItems));
    }
    imported.tileSize = readTileSize(domain);
    imported.location = readLocation(domain);
    return imported;
}

std::vector<PaletteItem> ZelmarVekDockImport::readItems(const PlistDictionary& domain, std::string_view key,
                                                        bool holdsApplications) {
    std::vector<PaletteItem> items;
    const PlistValue* list = domain.find(key);
    // An absent list is normal and stays silent; a value that is not an array is logged.
    if (!list) {
        return items;
    }
    const PlistArray* tiles = list->asArray();
    if (!tiles) {
        Loggers::dock.error("Could not import macOS Dock items: %{public}s is not an array", key);
        return items;
    }
    // The index passed on is the position in the stored list, so log lines still point to the
    // right tile after earlier ones were skipped.
    for (std::size_t index = 0; index < tiles->size(); ++index) {
        if (std::optional<PaletteItem> item = readTile(index, (*tiles)[index], key, holdsApplications)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

std::optional<PaletteItem> ZelmarVekDockImport::readTile(std::size_t index, const PlistValue& tile,
                                                         std::string_view key, bool holdsApplications) {
    const PlistDictionary* tileDictionary = nonEmptyDictionary(&tile);
    const PlistValue* tileTypeValue = tileDictionary ? tileDictionary->find("tile-type") : nullptr;
    const std::string* tileType = tileTypeValue ? tileTypeValue->asString() : nullptr;
    if (!tileType) {
        logMalformedTile(key, index);
        return std::nullopt;
    }
    // Spacers are settled first because they need no tile data.
    for (const SpacerTileType& spacer : kSpacerTileTypes) {
        if (*tileType == spacer.tileType) {
            return PaletteItem::makeSpacer(spacer.kind, Uuid::random());
        }
    }
    // An unknown tile type gives null here, and the null runs through the lookups below to the
    // single check of `location`. Unknown types and incomplete tiles therefore share one log
    // message.
    const PlistDictionary* tileData = *tileType == kFileTile || *tileType == kDirectoryTile
                                          ? nonEmptyDictionary(tileDictionary->find("tile-data"))
                                          : nullptr;
    const PlistDictionary* fileData = tileData ? nonEmptyDictionary(tileData->find("file-data")) : nullptr;
    const PlistValue* locationValue = fileData ? fileData->find("_CFURLString") : nullptr;
    const std::string* location = locationValue ? locationValue->asString() : nullptr;
    if (!location) {
        logUnsupportedTile(key, index);
        return std::nullopt;
    }
    const std::optional<Url> url = tileURL(*fileData, *location);
    if (!url) {
        Loggers::dock.error("Could not import macOS Dock URL %{public}s at %{public}s[%{public}ld]", *location, key,
                            index);
        return std::nullopt;
    }
    PaletteItem item =
        PaletteItem::makeBareItem(Uuid::random(), itemKind(*url, *tileType, *fileData, holdsApplications));
    // `mergeItems` recognizes duplicates by this path, compared exactly as text.
    item.path = url->path();
    if (const PlistValue* book = fileData->find("book")) {
        // The bookmark is optional: a malformed one is logged, and the item is still imported with
        // its path.
        if (const Bytes* bookmark = book->asData()) {
            item.bookmark = *bookmark;
        } else {
            Loggers::dock.error(
                "Could not import malformed macOS Dock bookmark at %{public}s[%{public}ld]. Using the stored path.",
                key, index);
        }
    }
    return item;
}

PaletteConfiguration ZelmarVekDockImport::mergeItems(PaletteConfiguration configuration) const {
    // Seeded with the palette's own files, so an imported item gives way to one that is already
    // there.
    std::unordered_set<std::string> taken;
    for (const PaletteItem& item : configuration.items) {
        if (item.isFileSystemItem()) {
            taken.insert(item.path);
        }
    }
    // Applications are filtered before the other items and record their paths, so a path found in
    // both groups is kept as an application.
    std::vector<PaletteItem> keptApplications = keptItems(applications, taken);
    std::vector<PaletteItem> keptOthers = keptItems(otherItems, taken);

    SharedVector<PaletteItem>& items = configuration.items;
    // With items A, divider, T and an imported application B the result is A, B, divider, T.
    // Without a divider the search ends at `end()`, and the applications are appended.
    const auto firstDivider = std::find_if(
        items.begin(), items.end(), [](const PaletteItem& item) { return item.kind == PaletteItemKind::divider; });
    items.insert(firstDivider, std::make_move_iterator(keptApplications.begin()),
                 std::make_move_iterator(keptApplications.end()));
    configuration.clampSectionsToItems();

    // Searched only after the first insertion, because inserting can invalidate iterators and
    // moves the trash item along.
    const auto lastTrash = std::find_if(items.rbegin(), items.rend(),
                                        [](const PaletteItem& item) { return item.kind == PaletteItemKind::trash; });
    // `base()` points one past the item found, so one step back gives the trash item itself. A,
    // divider, trash with an imported file F becomes A, divider, F, trash; without a trash item F
    // goes to the end.
    const auto otherPosition = lastTrash == items.rend() ? items.end() : std::prev(lastTrash.base());
    items.insert(otherPosition, std::make_move_iterator(keptOthers.begin()), std::make_move_iterator(keptOthers.end()));
    configuration.clampSectionsToItems();

    // Runs after both insertions, since they shift the items behind them. Existing items are
    // renumbered along with the imported ones.
    numberItemsBySection(configuration.items.edit());
    configuration.clampSectionsToItems();
    return configuration;
}

} // namespace zelmar
