#pragma once

// The stored values behind folder items: how the folder-contents popup presents and sorts a
// folder (per item, per view style), which folder icon an item shows and what a click does.
//
// - The enumerations are stored as their raw texts (equal to the case names); an unknown text
//   fails to read and the record holding the value decides the fallback.
// - Sort and view settings read each field leniently: a missing or unreadable value takes its
//   default, an unreadable one with one storage log line.
// - FolderContentsSettings never holds an entry equal to the default view settings: setting a view
//   to the default removes it and reading drops it. Unknown view-style keys are kept as they are.
// - `sortedEntries` orders a folder's entries for display: names and kinds ascending, sizes and
//   dates descending, entries without the value last; reversing turns all of that around except
//   that folders, when grouped first, stay first.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/raw_value.h"
#include "foundation/shared_optional.h"
#include "model/items/folder_contents_entry.h"

namespace zelmar {

enum class FolderContentsStyle { list, icons };
enum class FolderIconStyle { automatic, empty, full };
enum class FolderClickAction { openInFinder, revealInFinder, showContents, contextMenu, doNothing };
enum class FolderContentsSortField { name, size, dateAdded, dateModified, dateCreated, kind };

inline constexpr RawValueCase<FolderContentsStyle> kFolderContentsStyleRawValues[] = {
    {FolderContentsStyle::list, "list"}, {FolderContentsStyle::icons, "icons"}};
inline constexpr RawValueCase<FolderIconStyle> kFolderIconStyleRawValues[] = {
    {FolderIconStyle::automatic, "automatic"}, {FolderIconStyle::empty, "empty"}, {FolderIconStyle::full, "full"}};
inline constexpr RawValueCase<FolderClickAction> kFolderClickActionRawValues[] = {
    {FolderClickAction::openInFinder, "openInFinder"},
    {FolderClickAction::revealInFinder, "revealInFinder"},
    {FolderClickAction::showContents, "showContents"},
    {FolderClickAction::contextMenu, "contextMenu"},
    {FolderClickAction::doNothing, "doNothing"}};
inline constexpr RawValueCase<FolderContentsSortField> kFolderContentsSortFieldRawValues[] = {
    {FolderContentsSortField::name, "name"},
    {FolderContentsSortField::size, "size"},
    {FolderContentsSortField::dateAdded, "dateAdded"},
    {FolderContentsSortField::dateModified, "dateModified"},
    {FolderContentsSortField::dateCreated, "dateCreated"},
    {FolderContentsSortField::kind, "kind"}};

constexpr std::span<const RawValueCase<FolderContentsStyle>> rawValueTable(FolderContentsStyle) {
    return kFolderContentsStyleRawValues;
}
constexpr std::span<const RawValueCase<FolderIconStyle>> rawValueTable(FolderIconStyle) {
    return kFolderIconStyleRawValues;
}
constexpr std::span<const RawValueCase<FolderClickAction>> rawValueTable(FolderClickAction) {
    return kFolderClickActionRawValues;
}
constexpr std::span<const RawValueCase<FolderContentsSortField>> rawValueTable(FolderContentsSortField) {
    return kFolderContentsSortFieldRawValues;
}

// The column title of a sort field. The English text is also the key of the string table, and is
// shown as it stands where no translation exists.
std::string_view title(FolderContentsSortField field);

struct FolderContentsSortSettings {
    FolderContentsSortField field = FolderContentsSortField::name;
    bool isReversed = false;

    // `entries` in display order. Folders come first only when `foldersFirst` is set and the
    // field is `name`.
    std::vector<FolderContentsEntry> sortedEntries(std::vector<FolderContentsEntry> entries, bool foldersFirst) const;

    static FolderContentsSortSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const FolderContentsSortSettings&) const = default;
};

struct FolderContentsViewSettings {
    FolderContentsSortSettings sort;

    static FolderContentsViewSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const FolderContentsViewSettings&) const = default;
};

class FolderContentsSettings {
public:
    using Views = std::map<std::string, FolderContentsViewSettings>;

    // View-style key ("list", "icons", or a key this version does not know) to its settings.
    const Views& views() const;
    FolderContentsViewSettings viewSettings(FolderContentsStyle style) const;
    void setViewSettings(const FolderContentsViewSettings& settings, FolderContentsStyle style);

    static FolderContentsSettings decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const FolderContentsSettings&) const = default;

private:
    // Every pinned item has these settings and few have a view: the views are held only when
    // there is one, and shared between copies of the item.
    SharedOptional<Views> views_;
};

} // namespace zelmar
