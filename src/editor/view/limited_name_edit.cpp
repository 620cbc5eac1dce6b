/*
 * Fits a changed name into the limit by matching it with the previous text from both ends and
 * cutting only the middle that differs.
 */
#include "editor/view/limited_name_edit.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <vector>

namespace zelmar::editor {

LimitedNameEdit limitedNameEdit(std::string_view previous, std::string_view proposed, std::size_t maximumLength) {
    const std::vector<std::string_view> proposedCharacters = graphemeClusters(proposed);
    if (proposedCharacters.size() <= maximumLength) {
        return {std::string(proposed), false};
    }
    std::vector<std::string_view> base = graphemeClusters(previous);
    base.resize(std::min(base.size(), maximumLength));

    std::size_t prefix = 0;
    while (prefix < base.size() && prefix < proposedCharacters.size() &&
           canonicallyEqual(base[prefix], proposedCharacters[prefix])) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // Leaves out the prefix, so no character is counted at both ends.
    const std::size_t suffixLimit = std::min(base.size() - prefix, proposedCharacters.size() - prefix);
    while (suffix < suffixLimit && canonicallyEqual(base[base.size() - 1 - suffix],
                                                    proposedCharacters[proposedCharacters.size() - 1 - suffix])) {
        ++suffix;
    }
    // `base` was cut to the limit, so this cannot wrap below 0. With a limit of 5, "abcd" changed
    // to "abXYZcd" has a prefix of 2, a suffix of 2 and room for 1, giving "abXcd".
    const std::size_t room = maximumLength - prefix - suffix;

    std::string accepted;
    for (std::size_t i = 0; i < prefix; ++i) {
        accepted.append(base[i]);
    }
    for (std::size_t i = prefix; i < prefix + room; ++i) {
        accepted.append(proposedCharacters[i]);
    }
    for (std::size_t i = base.size() - suffix; i < base.size(); ++i) {
        accepted.append(base[i]);
    }
    return {std::move(accepted), true};
}

} // namespace zelmar::editor
