/*
 * Walks an error and its nested causes with an explicit stack instead of recursion, and stops at
 * the first cancellation found.
 */
#include "model/items/errors/cancellation_error.h"

#include <algorithm>
#include <vector>

namespace zelmar {

bool isCancellationError(const Error& error) {
    std::vector<const Error*> work = {&error};
    std::vector<const Error*> examined;
    while (!work.empty()) {
        const Error* next = work.back();
        work.pop_back();
        // Errors are told apart by address, not by value, so two equal errors held in different
        // places are both examined.
        if (std::find(examined.begin(), examined.end(), next) != examined.end()) {
            continue;
        }
        examined.push_back(next);
        if (isCancellation(*next)) {
            return true;
        }
        for (const Error& cause : next->underlying) {
            work.push_back(&cause);
        }
        for (const Error& cause : next->multipleUnderlying) {
            work.push_back(&cause);
        }
    }
    return false;
}

} // namespace zelmar
