/*
 * Extends the wanted order to a full permutation, applies it cycle by cycle within the vector,
 * then cuts off the dropped tail. Every index in `order` must be below the cell count.
 */
#include "layout/content/cell_order.h"

#include <utility>

namespace zelmar {

void keepCellsInOrder(std::vector<PalettePresentationItem>& cells, const std::vector<std::size_t>& order) {
    // The permutation: position p takes the cell at source[p]; unlisted cells go to the end.
    std::vector<std::size_t> source = order;
    std::vector<bool> listed(cells.size(), false);
    for (const std::size_t index : order) {
        listed[index] = true;
    }
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (!listed[index]) {
            source.push_back(index);
        }
    }
    std::vector<bool> done(cells.size(), false);
    for (std::size_t start = 0; start < cells.size(); ++start) {
        if (done[start] || source[start] == start) {
            continue;
        }
        // With cells A B C D and order {2, 0}, `source` is {2, 0, 1, 3}. A is set aside, C moves
        // to 0, B to 2 and A to 1; cutting at two leaves C A.
        PalettePresentationItem first = std::move(cells[start]);
        std::size_t position = start;
        while (source[position] != start) {
            cells[position] = std::move(cells[source[position]]);
            done[position] = true;
            position = source[position];
        }
        cells[position] = std::move(first);
        done[position] = true;
    }
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(order.size()), cells.end());
}

} // namespace zelmar
