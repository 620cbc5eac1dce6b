#pragma once

// ShortcutPickerModel: the Shortcut picker's list: the shortcuts it was given (in the given
// order, never sorted), the search text, the folder filter (none: "All Folders") and the
// highlighted shortcut, and what follows from them: the matching shortcuts and the folder choices.
//
// - A shortcut matches when it passes the folder filter (its folder present and exactly the
//   chosen one) and its name contains the search text, trimmed of white space at both ends and
//   searched as one piece, ignoring case and diacritics ("cafe" finds "Café Order").
// - The folder choices are the distinct folder names present, in the file browser's order.
// - A new list keeps the folder filter while some shortcut still has that folder; a highlight
//   the matches no longer hold is dropped.
// Each field is observed on its own and notifies only when it changes. Main thread only.

#include "model/items/shortcut_reference.h"

#include "foundation/observation/observed.h"

#include <optional>
#include <string>
#include <vector>

namespace zelmar::editor {

class ShortcutPickerModel {
public:
    ShortcutPickerModel();

    void update(std::vector<ShortcutReference> shortcuts);

    const std::vector<ShortcutReference>& shortcuts() const { return shortcuts_.get(); }
    const std::string& searchText() const { return searchText_.get(); }
    void setSearchText(std::string text);
    const std::optional<std::string>& selectedFolder() const { return selectedFolder_.get(); }
    void setSelectedFolder(std::optional<std::string> folder);
    const std::optional<std::string>& selectedID() const { return selectedID_.get(); }
    void setSelectedID(std::optional<std::string> id) { selectedID_.set(std::move(id)); }

    const std::vector<ShortcutReference>& matchingShortcuts() const { return matchingShortcuts_.get(); }
    const std::vector<std::string>& folderNames() const { return folderNames_.get(); }
    std::optional<ShortcutReference> selectedShortcut() const;

private:
    void recomputeMatches();

    Observed<std::vector<ShortcutReference>> shortcuts_;
    Observed<std::string> searchText_;
    Observed<std::optional<std::string>> selectedFolder_;
    Observed<std::optional<std::string>> selectedID_;
    Observed<std::vector<ShortcutReference>> matchingShortcuts_;
    Observed<std::vector<std::string>> folderNames_;
    // The names folded once per list, so that a search over a large library folds only its query.
    std::vector<std::string> foldedNames_;
};

} // namespace zelmar::editor
