#pragma once

// ItemDropOperation: what a drop of files does with them: copies them, or moves them.

namespace zelmar {

enum class ItemDropOperation { copy, move };

} // namespace zelmar
