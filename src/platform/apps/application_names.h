#pragma once

// ApplicationNames: the installed application the system knows by a name, as a workspace offers it
// beside its other services. A host that registers no applications offers none.

#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform {

class ApplicationNames {
public:
    virtual ~ApplicationNames() = default;
    // The path of the installed application of that name; none when the system knows none.
    virtual std::optional<std::string> fullPathForApplication(std::string_view name) const = 0;
};

} // namespace zelmar::platform
