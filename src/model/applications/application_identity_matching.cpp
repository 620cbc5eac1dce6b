/*
 * Decides whether two descriptions of an application match, trying identifiers first and falling
 * back to standardized paths. Pinned items are compared with each other by a plain yes or no.
 * Running applications are compared either with a claim's identifier, through claimIdentityOf, or
 * with a resolved item, where a matching bundle path can still confirm what the identities leave
 * open or deny. No state is kept between calls.
 */
#include "model/applications/application_identity_matching.h"

#include "foundation/text/text.h"

namespace zelmar {

namespace {

using Identifier = ApplicationGroupingIdentifier;

std::string standardizedPath(const std::string& path) {
    return Url::fileURL(path).standardized().path();
}

bool isUnsettled(const ApplicationCustomizationOverride& override) {
    return !override.isSettled();
}

} // namespace

bool applicationIdentityDiffers(const PaletteItem& a, const PaletteItem& b) {
    // Unless both items are apps, the kind alone decides: two items of the same non-app kind never
    // differ here, whatever their paths.
    if (a.kind != PaletteItemKind::app || b.kind != PaletteItemKind::app) {
        return a.kind != b.kind;
    }
    using Kind = ApplicationCustomizationIdentifier::Kind;
    const auto& first = a.applicationCustomizationIdentifier;
    const auto& second = b.applicationCustomizationIdentifier;
    // Here and in the signing step only a mismatch decides; equal or one-sided values fall through
    // to the next evidence.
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
    // File identity decides both ways, so an app found at a new path still matches while its
    // volume and document identifiers are unchanged. Paths count only when either side lacks a
    // file identity.
    if (fileA && fileB) {
        return fileA->volumeUUID != fileB->volumeUUID || fileA->documentIdentifier != fileB->documentIdentifier;
    }
    // Equal paths standardize alike; only differing ones are standardized.
    return a.path != b.path && standardizedPath(a.path) != standardizedPath(b.path);
}

std::optional<Identifier> claimIdentityOf(const RunningApplicationDescriptor& application) {
    if (const std::string* custom = application.applicationCustomizationOverride.nonEmptyCustomIdentifier()) {
        return Identifier::custom(*custom);
    }
    const auto& bundleIdentifier = application.id.bundleIdentifier;
    return bundleIdentifier ? std::optional(Identifier::bundle(lowercased(*bundleIdentifier))) : std::nullopt;
}

std::optional<bool> differsFromRunningApplication(const Identifier& identifier,
                                                  const RunningApplicationDescriptor& application,
                                                  bool settleByBundleIdentifier) {
    if (isUnsettled(application.applicationCustomizationOverride) && !settleByBundleIdentifier) {
        return std::nullopt;
    }
    // Identities of different kinds never compare equal.
    const std::optional<Identifier> identity = claimIdentityOf(application);
    // An application with no identity differs from every identifier. The comparison keeps letter
    // case, so a bundle identifier passed in must already be lower-case: "com.Foo" would not match
    // "com.foo".
    return !(identity && identifier == *identity);
}

std::optional<bool> differsFromRunningApplication(const ResolvedItem& item,
                                                  const RunningApplicationDescriptor& application) {
    const auto& itemBundle = item.applicationBundleIdentifier;
    const auto& applicationBundle = application.id.bundleIdentifier;
    // A missing or different bundle identifier answers at once, even while a customization is
    // unsettled.
    if (item.item->kind != PaletteItemKind::app || !itemBundle || !applicationBundle ||
        !equalsLowercased(*itemBundle, *applicationBundle)) {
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
    // The same bundle on disk outweighs unsettled or differing identities: an item with the custom
    // identifier "Work" and a running application without one still match when both are com.foo at
    // one path.
    if (isSameApplicationBundle(item, application)) {
        return false;
    }
    return unsettled ? std::nullopt : std::optional(true);
}

bool isSameApplicationBundle(const ResolvedItem& item, const RunningApplicationDescriptor& application) {
    const auto& itemBundle = item.applicationBundleIdentifier;
    const auto& applicationBundle = application.id.bundleIdentifier;
    if (item.item->kind != PaletteItemKind::app || !itemBundle || !applicationBundle ||
        !equalsLowercased(*itemBundle, *applicationBundle)) {
        return false;
    }
    const auto itemPath = standardizedApplicationPath(item);
    const auto bundle = standardizedApplicationBundleURL(application.bundleURL, application.executableURL);
    // A path missing on either side gives false, and the file URL check keeps a URL of another
    // scheme from matching by path alone.
    return itemPath && bundle && bundle->isFileURL() && bundle->path() == *itemPath;
}

std::optional<std::string> standardizedApplicationPath(const ResolvedItem& item) {
    if (item.item->kind != PaletteItemKind::app) {
        return std::nullopt;
    }
    // The pointer is null when there is no icon source or it holds something other than a string;
    // the item's URL is used then, and gives no path unless it is a file URL.
    const std::string* iconPath = item.iconSource ? std::get_if<std::string>(&*item.iconSource) : nullptr;
    const Url location = iconPath ? Url::fileURL(*iconPath) : item.url;
    if (!location.isFileURL()) {
        return std::nullopt;
    }
    return location.standardized().path();
}

} // namespace zelmar
