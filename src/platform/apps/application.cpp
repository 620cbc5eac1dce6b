#include "platform/apps/application.h"

namespace zelmar::platform {

std::string_view rawValue(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::regular:
        return "regular";
    case ActivationPolicy::accessory:
        return "accessory";
    case ActivationPolicy::prohibited:
        return "prohibited";
    }
    return "regular";
}

} // namespace zelmar::platform
