/*
 * Derives a filtered list and the folder choices from a list of shortcuts. A new list, search text
 * or folder is stored first and then `recomputeMatches` runs, which reads all three back.
 * `foldedNames_` runs parallel to the list, so the two must be replaced together.
 */
#include "editor/sheets/shortcut_picker_model.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <set>

namespace zelmar::editor {

ShortcutPickerModel::ShortcutPickerModel() {
    update({});
}

void ShortcutPickerModel::update(std::vector<ShortcutReference> shortcuts) {
    foldedNames_.clear();
    foldedNames_.reserve(shortcuts.size());
    std::set<std::string> distinct;
    for (const ShortcutReference& shortcut : shortcuts) {
        // Entry i belongs to shortcut i. This loop has to finish before the list is moved into
        // `shortcuts_` below.
        foldedNames_.push_back(foldedCaseAndDiacritics(shortcut.name));
        if (shortcut.folderName) {
            distinct.insert(*shortcut.folderName);
        }
    }
    shortcuts_.set(std::move(shortcuts));
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& name : distinct) {
        keyed.emplace_back(localizedStandardSortKey(name), name);
    }
    // Each sort key is computed once per name. Names with equal keys keep the byte order of the
    // set, so the result does not depend on the order of the shortcuts.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, std::string>::first);
    std::vector<std::string> names;
    for (auto& entry : keyed) {
        names.push_back(std::move(entry.second));
    }
    folderNames_.set(std::move(names));
    // A folder that is gone must be dropped before matching, or the stale filter would hide the
    // whole new list.
    if (selectedFolder() && std::ranges::find(folderNames(), *selectedFolder()) == folderNames().end()) {
        selectedFolder_.set(std::nullopt);
    }
    recomputeMatches();
}

void ShortcutPickerModel::setSearchText(std::string text) {
    searchText_.set(std::move(text));
    recomputeMatches();
}

void ShortcutPickerModel::setSelectedFolder(std::optional<std::string> folder) {
    selectedFolder_.set(std::move(folder));
    recomputeMatches();
}

void ShortcutPickerModel::recomputeMatches() {
    // A search of only blanks trims to an empty query, which filters nothing out.
    const std::string query = foldedCaseAndDiacritics(trimmingWhitespaceAndNewlines(searchText()));
    const std::optional<std::string>& folder = selectedFolder();
    std::vector<ShortcutReference> matches;
    const std::vector<ShortcutReference>& all = shortcuts();
    for (std::size_t index = 0; index < all.size(); ++index) {
        const ShortcutReference& shortcut = all[index];
        // A shortcut without a folder passes only while no folder is chosen.
        if (folder && (!shortcut.folderName || !canonicallyEqual(*shortcut.folderName, *folder))) {
            continue;
        }
        if (!query.empty() && foldedNames_[index].find(query) == std::string::npos) {
            continue;
        }
        matches.push_back(shortcut);
    }
    // Tested against the new matches, as `matchingShortcuts_` still holds the old ones here.
    if (selectedID() && std::ranges::find(matches, *selectedID(), &ShortcutReference::id) == matches.end()) {
        selectedID_.set(std::nullopt);
    }
    matchingShortcuts_.set(std::move(matches));
}

std::optional<ShortcutReference> ShortcutPickerModel::selectedShortcut() const {
    if (!selectedID()) {
        return std::nullopt;
    }
    // `setSelectedID` stores an identifier unchecked, so it may name a shortcut outside the
    // matches; the result is then empty.
    const auto found = std::ranges::find(matchingShortcuts(), *selectedID(), &ShortcutReference::id);
    return found == matchingShortcuts().end() ? std::nullopt : std::optional(*found);
}

} // namespace zelmar::editor
