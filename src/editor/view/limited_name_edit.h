#pragma once

// The length limit of a palette's name, applied to every change of the name field's text. A
// change that would make the text longer than the limit keeps what it left untouched at both ends
// and shortens only the run it inserted, so typing or pasting into the middle of a long name never
// cuts off its end. Lengths count user-perceived characters (grapheme clusters), and the untouched
// ends are recognised under canonical equivalence. Pure; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace zelmar::editor {

struct LimitedNameEdit {
    std::string text;
    // The proposed text had more characters than the limit.
    bool wasLimited = false;
    bool operator==(const LimitedNameEdit&) const = default;
};

LimitedNameEdit limitedNameEdit(std::string_view previous, std::string_view proposed, std::size_t maximumLength);

} // namespace zelmar::editor
