#include "model/applications/application_identity_matching.h"

#include "foundation/text/text.h"

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;

bool sameBundleIdentifier(const std::string& a, const std::string& b) {
    return a == b || lowercased(a) == lowercased(b);
}

std::string standardizedPath(const std::string& path) {
    return Url::fileURL(path).standardized().path();
}

bool isUnsettled(const ApplicationCustomizationOverride& override) {
    return !override.isSettled();
}

} // namespace

bool applicationIdentityDiffers(const PaletteItem& a, const PaletteItem& b) {
    if (a.kind != PaletteItemKind::app || b.kind != PaletteItemKind::app) {
        return a.kind != b.kind;
    }
    using Kind = ApplicationCustomizationIdentifier::Kind;
    const auto& first = a.applicationCustomizationIdentifier;
    const auto& second = b.applicationCustomizationIdentifier;
    if (first && second && first->kind() == Kind::bundleIdentifier && second->kind() == Kind::bundleIdentifier &&
        first->value() != second->value()) {
        return true;
    }
    const auto& signingA = a.applicationCustomizationSigningIdentity;
    const auto& signingB = b.applicationCustomizationSigningIdentity;
    if (signingA && signingB && *signingA != *signingB) {
        return true;
    }
    const auto& fileA = a.applicationCustomizationFileIdentity;
    const auto& fileB = b.applicationCustomizationFileIdentity;
    if (fileA && fileB) {
        return fileA->volumeUUID != fileB->volumeUUID || fileA->documentIdentifier != fileB->documentIdentifier;
    }
    return standardizedPath(a.path) != standardizedPath(b.path);
}

std::optional<bool> differsFromRunningApplication(const Identifier& identifier,
                                                  const RunningApplicationDescriptor& application,
                                                  bool settleByBundleIdentifier) {
    const ApplicationCustomizationOverride& override = application.applicationCustomizationOverride;
    if (isUnsettled(override) && !settleByBundleIdentifier) {
        return std::nullopt;
    }
    if (const std::string* custom = override.nonEmptyCustomIdentifier()) {
        return !(identifier.isCustom() && identifier == Identifier::custom(*custom));
    }
    const auto& bundleIdentifier = application.id.bundleIdentifier;
    if (!bundleIdentifier || identifier.isCustom()) {
        return true;
    }
    return !(identifier == Identifier::bundle(lowercased(*bundleIdentifier)));
}

std::optional<bool> differsFromRunningApplication(const ResolvedItem& item,
                                                  const RunningApplicationDescriptor& application) {
    const auto& itemBundle = item.applicationBundleIdentifier;
    const auto& applicationBundle = application.id.bundleIdentifier;
    if (item.item.kind != PaletteItemKind::app || !itemBundle || !applicationBundle ||
        !sameBundleIdentifier(*itemBundle, *applicationBundle)) {
        return true;
    }
    const ApplicationCustomizationOverride& itemOverride = item.applicationCustomizationOverride;
    const Identifier itemIdentity = itemOverride.nonEmptyCustomIdentifier()
                                        ? Identifier::custom(*itemOverride.nonEmptyCustomIdentifier())
                                        : Identifier::bundle(lowercased(*itemBundle));
    const auto applicationIdentity = Identifier::make(applicationBundle, application.applicationCustomizationOverride);
    const bool unsettled = isUnsettled(itemOverride) || isUnsettled(application.applicationCustomizationOverride);
    if (!unsettled && applicationIdentity == itemIdentity) {
        return false;
    }
    if (isSameApplicationBundle(item, application)) {
        return false;
    }
    return unsettled ? std::nullopt : std::optional(true);
}

bool isSameApplicationBundle(const ResolvedItem& item, const RunningApplicationDescriptor& application) {
    const auto& itemBundle = item.applicationBundleIdentifier;
    const auto& applicationBundle = application.id.bundleIdentifier;
    if (item.item.kind != PaletteItemKind::app || !itemBundle || !applicationBundle ||
        !sameBundleIdentifier(*itemBundle, *applicationBundle)) {
        return false;
    }
    const auto itemPath = standardizedApplicationPath(item);
    const auto bundle = standardizedApplicationBundleURL(application.bundleURL, application.executableURL);
    return itemPath && bundle && bundle->isFileURL() && bundle->path() == *itemPath;
}

std::optional<std::string> standardizedApplicationPath(const ResolvedItem& item) {
    if (item.item.kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    const std::string* iconPath = item.iconSource ? std::get_if<std::string>(&*item.iconSource) : nullptr;
    const Url location = iconPath ? Url::fileURL(*iconPath) : item.url;
    if (!location.isFileURL()) {
        return std::nullopt;
    }
    return location.standardized().path();
}

} // namespace zelmar
