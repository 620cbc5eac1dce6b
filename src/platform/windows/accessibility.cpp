#include "platform/windows/accessibility.h"

#include <functional>

namespace zelmar::platform {

std::size_t AXElement::hash() const {
    const std::size_t pidHash = std::hash<Pid>{}(pid);
    return pidHash ^ (std::hash<std::uint64_t>{}(token) + 0x9e3779b97f4a7c15ULL + (pidHash << 6) + (pidHash >> 2));
}

} // namespace zelmar::platform
