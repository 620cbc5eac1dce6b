#include "platform/ui/alerts.h"

namespace zelmar::platform {

std::vector<std::string> Alert::shownButtons() const {
    if (buttons.empty()) {
        return {"OK"};
    }
    return buttons;
}

} // namespace zelmar::platform
