#pragma once

// Shows the process only the installed fonts it draws with. With thousands of fonts installed, the
// text engine's database lists every one of them (a few megabytes of heap kept, and as many again
// in the holes its filling leaves) and each fallback search walks them all, although text is set in
// a few families and falls back to another font only for what those lack.
//
// `showOnlyFontsDrawn` makes fontconfig's current configuration one that holds:
// - every face of each family in `families`: a family's name, or a kind fontconfig resolves to one
//   ("sans-serif", "monospace"), as the text engine would resolve it;
// - every face of each family whose name holds one of `familiesNamed` (any case);
// - the fonts a fallback search from the first of `families` finds, each only where it draws a
//   character no font before it draws: every character some installed font draws is still drawn by
//   one of them.
// The configuration's rules (aliases, hinting, substitutions) and caches stay the system's. Call it
// before the text engine reads the fonts; a database filled before it keeps what it listed.
// With `keptChoiceFile`, the choice is kept there across starts, with what it depends on (the
// configuration's files, the font and cache folders, each by its status, and `drawn`): a kept
// choice whose record matches and whose every file fontconfig still gathers is used without reading
// every installed font again; one that is missing, damaged or made for other fonts is ignored, the
// choice made anew and the file written again. Where it cannot be written, the next call chooses again.
// Returns the number of fonts the process sees from then on, or none where fontconfig gave no
// configuration to start from or could not build the limited one: the fonts then stay as they were.
// Any thread (fontconfig's current configuration is swapped atomically), but not beside another
// call of it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

struct DrawnFonts {
    std::vector<std::string> families;
    std::vector<std::string> familiesNamed;
};

std::optional<std::size_t> showOnlyFontsDrawn(const DrawnFonts& drawn,
                                              const std::filesystem::path& keptChoiceFile = {});

} // namespace zelmar::platform::linux_host
