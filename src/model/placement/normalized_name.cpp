#include "model/placement/normalized_name.h"

#include "foundation/text/text.h"

namespace zelmar {

std::string normalizedName(std::string_view text, std::size_t limit) {
    return trimmingWhitespaceAndNewlines(graphemePrefix(trimmingWhitespaceAndNewlines(text), limit));
}

} // namespace zelmar
