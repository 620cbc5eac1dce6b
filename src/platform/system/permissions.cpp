#include "platform/system/permissions.h"

namespace zelmar::platform {

std::string_view privacyPaneURL(PrivacyPane pane) {
    switch (pane) {
    case PrivacyPane::accessibility:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    case PrivacyPane::automation:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
    case PrivacyPane::screenCapture:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    }
    return {};
}

} // namespace zelmar::platform
