#pragma once

// The rules of the application list editor over a stored list of bundle identifiers, a set of
// built-in entries and the editor's selection. Pure; the editor applies the results.
//
// - The user list is normalized against the built-ins (no empty entries, no entry repeating an
//   earlier one or a built-in when both are lower-cased); the displayed list is the built-ins in
//   code-point order, then the user list, normalized once more, so a built-in wins over a user
//   entry that differs from it in letter case only.
// - The removable selection is the selected entries spelled exactly so in the stored list, less
//   those that are built-in in any letter case.
// - Adding appends what is not listed yet (in any letter case) in the order given and selects the
//   last non-empty identifier given, in its listed form; the list is written back normalized even
//   when nothing was added.
// - Removing drops the removable selection; when nothing selected remains, the selection moves to
//   the entry now standing where the first removed one stood, or the last one.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::editor {

using BundleIdentifierSet = std::set<std::string>;

std::vector<std::string> normalizedUserBundleIdentifiers(const std::vector<std::string>& stored,
                                                         const BundleIdentifierSet& builtIns);
std::vector<std::string> displayedBundleIdentifiers(const std::vector<std::string>& stored,
                                                    const BundleIdentifierSet& builtIns);
BundleIdentifierSet removableSelection(const std::vector<std::string>& stored, const BundleIdentifierSet& builtIns,
                                       const BundleIdentifierSet& selection);

struct BundleIdentifierListEdit {
    std::vector<std::string> bundleIdentifiers;
    // Nothing: the selection stays as it was.
    std::optional<BundleIdentifierSet> selection;
    bool operator==(const BundleIdentifierListEdit&) const = default;
};

BundleIdentifierListEdit addingBundleIdentifiers(const std::vector<std::string>& stored,
                                                 const BundleIdentifierSet& builtIns,
                                                 const std::vector<std::string>& given);
BundleIdentifierListEdit removingSelectedBundleIdentifiers(const std::vector<std::string>& stored,
                                                           const BundleIdentifierSet& builtIns,
                                                           const BundleIdentifierSet& selection);

enum class BundleIdentifierRemoveReason { nothingSelected, onlyBuiltInsSelected };
// Why the remove button is disabled; nothing while something selected can be removed.
std::optional<BundleIdentifierRemoveReason> removeReason(const std::vector<std::string>& stored,
                                                         const BundleIdentifierSet& builtIns,
                                                         const BundleIdentifierSet& selection);

} // namespace zelmar::editor
