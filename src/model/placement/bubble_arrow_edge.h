#pragma once

// BubbleArrowEdge: the edge of a bubble that carries its arrow toward what the bubble belongs to
// (leading and trailing are left and right). Tooltips, popovers and the folder-contents popup
// share it.

namespace zelmar {

enum class BubbleArrowEdge { top, leading, bottom, trailing };

} // namespace zelmar
