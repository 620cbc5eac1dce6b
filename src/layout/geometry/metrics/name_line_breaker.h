#pragma once

// NameLineBreaker: how palette geometry learns where item names wrap. The layout module measures
// no text itself; its owner hands it a breaker built on the platform's font and typesetter (or a
// fixed-advance one in tests). Implementations are immutable, so one breaker can be shared by every
// copy of every palette's metrics, and are called on the main thread.

#include <cstddef>
#include <string_view>

#include "model/palettes/palette_appearance.h"

namespace zelmar {

// The system font at a point size and the weight item names use.
struct NameFont {
    double size = 12;
    NameTextWeight weight = NameTextWeight::regular;

    bool operator==(const NameFont&) const = default;
};

class NameLineBreaker {
public:
    virtual ~NameLineBreaker() = default;

    // How many UTF-16 units of `text` from `start` on fit on one line `width` points wide, a line
    // break character ending the line included; 0 when the breaker cannot make progress.
    virtual std::size_t suggestLineBreak(std::u16string_view text, std::size_t start, double width,
                                         const NameFont& font) const = 0;
};

} // namespace zelmar
