#pragma once

namespace zelmar {

// Why a refresh pass of one application runs, in the order registration recovery compares them.
enum class ZelmarVekMinimizationRefreshReason { admission, activation, changed, retry, registered };

} // namespace zelmar
