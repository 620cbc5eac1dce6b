#pragma once

// PaletteTemplateFreeNames: free template names handed out one after another, as
// `PaletteTemplate::uniqueName` finds them, each checked against the names taken at that moment.
//
// For each name it remembers the first number not yet found taken, so handing out n names costs
// checks linear in n, however many of them share a name (the thousandth "Work" is not checked
// against "Work 2" … "Work 999" again). That holds while a number once found taken stays taken
// for that name: the taken names only grow between calls (a name may count as free for itself,
// as when the store's loader lets a template keep its own name). Pure; one caller at a time.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelmar {

class PaletteTemplateFreeNames {
public:
    // Whether a name whose key (`PaletteTemplate::nameKey`) is given is taken now.
    using IsTaken = std::function<bool(const std::string& nameKey)>;

    explicit PaletteTemplateFreeNames(IsTaken isTaken) : isTaken_(std::move(isTaken)) {}

    // `name` normalized ("Palette" when nothing is left), numbered " 2", " 3", … until it is not
    // taken; never longer than 80 characters.
    std::string uniqueName(std::string_view name);

private:
    IsTaken isTaken_;
    // The key of a numbered name's base → the first number not yet found taken for it.
    std::unordered_map<std::string, std::size_t> nextNumbers_;
};

} // namespace zelmar
