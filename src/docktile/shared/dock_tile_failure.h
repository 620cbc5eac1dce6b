#pragma once

// DockTileFailure: the error of every Dock-tile operation in the three programs. It carries only its
// text; receivers log it or pass it on as details and never match on it. As a `zelmar::Error` its
// domain is the program's name followed by ".DockTileFailure", with code 1 and the text as the
// description.

#include "foundation/error.h"

#include <string>
#include <string_view>

namespace zelmar {

struct DockTileFailure {
    std::string description;

    Error asError(std::string_view program = "ZelmarVek") const;
    bool operator==(const DockTileFailure&) const = default;
};

// Whether `error` is a DockTileFailure bridged by `asError`, of any program.
bool isDockTileFailure(const Error& error);

} // namespace zelmar
