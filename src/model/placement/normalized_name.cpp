#include "model/placement/normalized_name.h"

#include "foundation/text/name_characters.h"
#include "foundation/text/text.h"

namespace zelmar {

// The second trim is needed because the cut can end on a space: "ab cd" at limit 3 gives "ab ",
// then "ab".
std::string normalizedName(std::string_view text, std::size_t limit) {
    return trimmingWhitespaceAndNewlines(
        graphemePrefix(trimmingWhitespaceAndNewlines(nameWithoutControlCharacters(text)), limit));
}

} // namespace zelmar
