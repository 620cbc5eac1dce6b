#include "dock/permission/window/zelmar_vek_accessibility_permission_purpose.h"

#include "foundation/text/localized_strings.h"

namespace zelmar {

namespace {

using Kind = ZelmarVekAccessibilityPermissionPurpose::Kind;

struct Texts {
    Kind kind;
    const char* title;
    // The explanation; its arguments are the product name and the payload, in the order of
    // `payloadFirst`.
    const char* explanation;
    bool payloadFirst = false;
};

constexpr Texts kTexts[] = {
    {Kind::stopRunningInBackground, "Stop Running in Background",
     "%@ needs Accessibility access to stop \u201C%@\u201D from running in the background."},
    {Kind::unminimizeAllWindows, "Unminimize All Windows",
     "%@ needs Accessibility access to restore all minimized windows belonging to \u201C%@\u201D."},
    {Kind::savedPalettes, "Palette Features",
     "Some palettes on your attached displays are configured to use features that require Accessibility access: "
     "%@. Enable access for %@ so these features can work as expected.",
     true},
    {Kind::displaySpecificRunningApplications, "Show Apps on This Display",
     "%@ needs Accessibility access to identify which apps have open windows on each display, including windows "
     "that are hidden or minimized."},
    {Kind::minimizedWindows, "Show Minimized Windows",
     "%@ needs Accessibility access to identify minimized windows, intercept minimize buttons and shortcuts, and "
     "restore windows from palettes."},
};

const Texts& textsOf(Kind kind) {
    for (const Texts& texts : kTexts) {
        if (texts.kind == kind) {
            return texts;
        }
    }
    return kTexts[0];
}

constexpr const char* kInstruction =
    "Go to System Settings \u2192 Privacy & Security \u2192 Accessibility and enable access for %@. If %@ "
    "isn\u2019t listed, use the \u201C+\u201D button to add it. Then return here and click Continue.";
constexpr const char* kDeviceControlInstruction =
    "Go to System Settings \u2192 Privacy & Security \u2192 Device Control and Data Access and enable access for "
    "%@. If %@ isn\u2019t listed, use the \u201C+\u201D button to add it. Then return here and click Continue.";
constexpr const char* kSettingsError =
    "System Settings could not be opened. Open System Settings and allow %@ to control your Mac, then return here.";

} // namespace

std::string ZelmarVekAccessibilityPermissionPurpose::title() const {
    return localizedString(textsOf(kind).title);
}

std::string ZelmarVekAccessibilityPermissionPurpose::explanation() const {
    const Texts& texts = textsOf(kind);
    if (texts.payloadFirst) {
        return localizedString(texts.explanation, {payload, kAccessibilityPermissionProductName});
    }
    return localizedString(texts.explanation, {kAccessibilityPermissionProductName, payload});
}

std::string accessibilityPermissionInstruction(bool deviceControlPane) {
    return localizedString(deviceControlPane ? kDeviceControlInstruction : kInstruction,
                           {kAccessibilityPermissionProductName, kAccessibilityPermissionProductName});
}

std::string accessibilityPermissionSettingsErrorMessage() {
    return localizedString(kSettingsError, {kAccessibilityPermissionProductName});
}

} // namespace zelmar
