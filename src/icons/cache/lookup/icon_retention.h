#pragma once

// retainPresentedItems: shrinks everything the icon cache holds to what the presented cells still
// need, in one synchronous pass: presentation records, source revisions, completed and active
// custom icons, pending icons, rendering tokens, prepared folder keys and application icon records,
// and what the native, folder and special application providers hold. It renders nothing and
// bumps nothing; the only record it makes is that of a presented cell that has none yet. Main
// thread only; the caller passes a list only when it changed.

#include "icons/cache/state/icon_cache_state.h"

#include <vector>

namespace zelmar {

void retainPresentedItems(IconCacheState& state, const std::vector<PalettePresentationItem>& cells);

} // namespace zelmar
