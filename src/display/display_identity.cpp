/*
 * Sorts identifier text into kinds by its prefix alone and builds the readiness test and the log
 * text of identities on that. Nothing checks what follows the prefix, so "uuid:" by itself already
 * counts as strong.
 */
#include "display/display_identity.h"

#include "foundation/text/text.h"

#include <fmt/format.h>

namespace zelmar {

std::string describeOptionalText(const std::optional<std::string>& value) {
    return value ? fmt::format("\"{}\"", *value) : std::string("nil");
}

DisplayIdentifierKind displayIdentifierKind(std::string_view identifier) {
    if (identifier.starts_with("uuid:")) {
        return DisplayIdentifierKind::uuid;
    }
    if (identifier.starts_with("sid:")) {
        return DisplayIdentifierKind::serial;
    }
    return DisplayIdentifierKind::weak;
}

bool isStrongDisplayIdentifier(std::string_view identifier) {
    return displayIdentifierKind(identifier) != DisplayIdentifierKind::weak;
}

bool DisplayIdentity::hasUsableName() const {
    // Trims a copy only. The stored name keeps its whitespace, and code that compares names sees
    // it.
    const std::string trimmed = trimmingWhitespaceAndNewlines(name);
    return !trimmed.empty() && trimmed != "Unknown Display";
}

bool DisplayIdentity::isReadyForMatching() const {
    return isStrongDisplayIdentifier(id) || hasUsableName();
}

std::string DisplayIdentity::description() const {
    return fmt::format("DisplayIdentity(id: \"{}\", name: \"{}\", vendorID: {}, productID: {}, serialNumber: {}, "
                       "isBuiltIn: {})",
                       id, name, describeOptionalText(vendorID), describeOptionalText(productID),
                       describeOptionalText(serialNumber), isBuiltIn);
}

std::string DisplaySnapshot::snapshotID() const {
    // Identity "uuid:A" on display 5 gives "uuid:A:5". The number keeps apart two screens that
    // report the same identifier.
    return identity.id + ":" + std::to_string(directDisplayID);
}

std::string describe(const Rect& rect) {
    return fmt::format("({}, {}, {}, {})", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

} // namespace zelmar
