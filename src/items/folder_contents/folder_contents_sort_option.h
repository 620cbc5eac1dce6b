#pragma once

// FolderContentsSortOption: a row of the folder-contents sort menu: a sort field, or reversing
// the order. `allCases` is the menu's order (the fields in their declaration order, then
// reverse), on which the menu and its keyboard handling rely.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/raw_value.h"
#include "model/items/folder_contents_settings.h"

namespace zelmar {

struct FolderContentsSortOption {
    // None: reverse.
    std::optional<FolderContentsSortField> field;

    static FolderContentsSortOption reverse() { return {}; }
    bool isReverse() const { return !field.has_value(); }
    bool operator==(const FolderContentsSortOption&) const = default;

    static const std::vector<FolderContentsSortOption>& allCases() {
        static const std::vector<FolderContentsSortOption> options{
            {FolderContentsSortField::name},        {FolderContentsSortField::size},
            {FolderContentsSortField::dateAdded},   {FolderContentsSortField::dateModified},
            {FolderContentsSortField::dateCreated}, {FolderContentsSortField::kind},
            FolderContentsSortOption::reverse()};
        return options;
    }
};

} // namespace zelmar

// 1 for reverse, else 0 followed by the field's name.
template <> struct std::hash<zelmar::FolderContentsSortOption> {
    std::size_t operator()(const zelmar::FolderContentsSortOption& option) const noexcept {
        if (option.isReverse()) {
            return std::hash<int>{}(1);
        }
        return std::hash<std::string>{}(std::string("0") + std::string(zelmar::rawValue(*option.field)));
    }
};
