#pragma once

// PaletteItemNames: the names of a palette's named cells in display order, as one immutable list
// shared by every copy of a palette's metrics.
//
// A layout refresh copies each palette's metrics several times (into the solver's inputs, the
// layout results, rescaled copies); copying every name with them cost more than the geometry
// computed from them. Copying this list copies one pointer. It reads like a vector of strings and
// compares by content; a changed list is a new list.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zelmar {

class PaletteItemNames {
public:
    PaletteItemNames() = default;
    // Implicit, so that a list of names is given as a vector or a braced list.
    PaletteItemNames(std::vector<std::string> names) {
        if (!names.empty()) {
            names_ = std::make_shared<const std::vector<std::string>>(std::move(names));
        }
    }
    PaletteItemNames(std::initializer_list<std::string> names) : PaletteItemNames(std::vector<std::string>(names)) {}

    std::span<const std::string> view() const {
        return names_ ? std::span<const std::string>(*names_) : std::span<const std::string>();
    }
    operator std::span<const std::string>() const { return view(); }
    const std::string* begin() const { return view().data(); }
    const std::string* end() const { return begin() + size(); }
    std::size_t size() const { return names_ ? names_->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::string& operator[](std::size_t index) const { return (*names_)[index]; }

    bool operator==(const PaletteItemNames& other) const {
        return names_ == other.names_ || std::ranges::equal(view(), other.view());
    }

private:
    // Absent for no names.
    std::shared_ptr<const std::vector<std::string>> names_;
};

} // namespace zelmar
