/*
 * Computes edits to an application list without touching storage or widgets: stored entries,
 * built-ins and a selection go in, new values come out. Two entries are the same application when
 * they match in lower case, yet rows and selections use exact spellings, so lower-cased keys are
 * kept beside the originals. Adding and removing both begin by normalizing the user list, and both
 * return it together with the selection to show.
 */
#include "editor/lists/application_bundle_identifier_list.h"

#include "model/applications/bundle_identifiers.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <map>

namespace zelmar::editor {
namespace {

// For lookups only, never for display: built-ins that differ only in letter case fall together
// into one key.
BundleIdentifierSet lowercasedBuiltIns(const BundleIdentifierSet& builtIns) {
    BundleIdentifierSet lowered;
    for (const std::string& identifier : builtIns) {
        lowered.insert(lowercased(identifier));
    }
    return lowered;
}

} // namespace

std::vector<std::string> normalizedUserBundleIdentifiers(const std::vector<std::string>& stored,
                                                         const BundleIdentifierSet& builtIns) {
    return normalizedBundleIdentifiers(stored, builtIns);
}

std::vector<std::string> displayedBundleIdentifiers(const std::vector<std::string>& stored,
                                                    const BundleIdentifierSet& builtIns) {
    // A std::set already iterates in code-point order.
    std::vector<std::string> displayed(builtIns.begin(), builtIns.end());
    const std::vector<std::string> user = normalizedUserBundleIdentifiers(stored, builtIns);
    displayed.insert(displayed.end(), user.begin(), user.end());
    // The user entries have already been checked against the built-ins, so what this pass can
    // still drop is an empty built-in or one repeated in another letter case: "A.x" and "a.x"
    // leave "A.x", which sorts first.
    return normalizedBundleIdentifiers(displayed);
}

BundleIdentifierSet removableSelection(const std::vector<std::string>& stored, const BundleIdentifierSet& builtIns,
                                       const BundleIdentifierSet& selection) {
    const BundleIdentifierSet loweredBuiltIns = lowercasedBuiltIns(builtIns);
    BundleIdentifierSet removable;
    for (const std::string& selected : selection) {
        // The stored list is searched by exact spelling, the built-ins in any letter case. With
        // "com.A" built in, a stored and selected "com.a" is therefore not removable.
        if (std::ranges::find(stored, selected) != stored.end() && !loweredBuiltIns.contains(lowercased(selected))) {
            removable.insert(selected);
        }
    }
    return removable;
}

BundleIdentifierListEdit addingBundleIdentifiers(const std::vector<std::string>& stored,
                                                 const BundleIdentifierSet& builtIns,
                                                 const std::vector<std::string>& given) {
    BundleIdentifierListEdit edit{normalizedUserBundleIdentifiers(stored, builtIns), std::nullopt};
    // Maps each lower-cased entry to the spelling shown in its row, so that a match can be
    // selected by that spelling.
    std::map<std::string, std::string> listed;
    for (const std::string& entry : displayedBundleIdentifiers(edit.bundleIdentifiers, builtIns)) {
        listed.emplace(lowercased(entry), entry);
    }
    std::optional<std::string> last;
    for (const std::string& identifier : given) {
        if (identifier.empty()) {
            continue;
        }
        // An existing key is left alone and returned, so found->second is the listed spelling
        // either way. With "com.A" listed, giving "com.a" appends nothing and selects "com.A";
        // giving "com.a" and then "com.b" appends and selects "com.b". New identifiers enter the
        // map too, so one given twice is appended once.
        const auto [found, isNew] = listed.emplace(lowercased(identifier), identifier);
        if (isNew) {
            edit.bundleIdentifiers.push_back(identifier);
        }
        last = found->second;
    }
    // When the given identifiers are all empty or there are none, the selection stays unset, and
    // the editor reports the addition as not taken.
    if (last) {
        edit.selection = BundleIdentifierSet{*last};
    }
    return edit;
}

BundleIdentifierListEdit removingSelectedBundleIdentifiers(const std::vector<std::string>& stored,
                                                           const BundleIdentifierSet& builtIns,
                                                           const BundleIdentifierSet& selection) {
    const std::vector<std::string> normalized = normalizedUserBundleIdentifiers(stored, builtIns);
    const std::vector<std::string> displayed = displayedBundleIdentifiers(normalized, builtIns);
    const BundleIdentifierSet removable = removableSelection(normalized, builtIns, selection);
    const auto first = std::ranges::find_if(displayed, [&](const std::string& e) { return removable.contains(e); });
    if (first == displayed.end()) {
        // Nothing can be removed: the list still comes back normalized, and the selection loses
        // entries that no longer have a row.
        BundleIdentifierSet kept;
        for (const std::string& selected : selection) {
            if (std::ranges::find(displayed, selected) != displayed.end()) {
                kept.insert(selected);
            }
        }
        return {normalized, std::move(kept)};
    }
    // The row of the first removed entry. No row above it goes, so after the removal the same
    // index points to the entry that followed the removed ones.
    const auto position = static_cast<std::size_t>(first - displayed.begin());
    BundleIdentifierSet loweredRemovable;
    for (const std::string& entry : removable) {
        loweredRemovable.insert(lowercased(entry));
    }
    BundleIdentifierListEdit edit;
    for (const std::string& entry : normalized) {
        if (!loweredRemovable.contains(lowercased(entry))) {
            edit.bundleIdentifiers.push_back(entry);
        }
    }
    std::vector<std::string> remaining;
    for (const std::string& entry : displayed) {
        if (!removable.contains(entry)) {
            remaining.push_back(entry);
        }
    }
    BundleIdentifierSet newSelection;
    for (const std::string& selected : selection) {
        if (std::ranges::find(remaining, selected) != remaining.end()) {
            newSelection.insert(selected);
        }
    }
    // From rows A, B, C, D, removing B and C gives position 1 in A, D and selects D; removing D
    // alone gives position 3, cut to 2, and selects C. A selected built-in stays selected instead,
    // and nothing moves. The check for an empty list keeps size() - 1 from wrapping around.
    if (newSelection.empty() && !remaining.empty()) {
        newSelection.insert(remaining[std::min(position, remaining.size() - 1)]);
    }
    edit.selection = std::move(newSelection);
    return edit;
}

std::optional<BundleIdentifierRemoveReason> removeReason(const std::vector<std::string>& stored,
                                                         const BundleIdentifierSet& builtIns,
                                                         const BundleIdentifierSet& selection) {
    // One removable entry is enough: a built-in selected together with a user entry gives no
    // reason, and removal then takes the user entry alone.
    if (!removableSelection(stored, builtIns, selection).empty()) {
        return std::nullopt;
    }
    return selection.empty() ? BundleIdentifierRemoveReason::nothingSelected
                             : BundleIdentifierRemoveReason::onlyBuiltInsSelected;
}

} // namespace zelmar::editor
