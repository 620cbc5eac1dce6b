#include "items/resolution/location_facts.h"

namespace zelmar {

namespace {

using Evidence = ApplicationCustomizationIdentityEvidence;

bool hasStoredSigningIdentity(const PaletteItem& item) {
    const bool signedIdentifier =
        item.applicationCustomizationIdentifier &&
        item.applicationCustomizationIdentifier->kind() == ApplicationCustomizationIdentifier::Kind::signedCode;
    return signedIdentifier || item.applicationCustomizationSigningIdentity.has_value();
}

// The code signature is evaluated only when the quick evidence could not tell it and something
// stored depends on it: a signed identity the evidence contradicts, or a signed migration source.
bool needsSigningEvidence(const PaletteItem& item, const Evidence& evidence) {
    if (!evidence.signingIdentityInspection.isIndeterminate()) {
        return false;
    }
    const bool identifiersAgree = evidence.identifier == item.applicationCustomizationIdentifier;
    bool signedSource = false;
    for (const auto& source : item.applicationCustomizationMigrationSources) {
        signedSource = signedSource || source.signingIdentity.has_value();
    }
    return !((!hasStoredSigningIdentity(item) || identifiersAgree) && !signedSource);
}

void inspectApplication(const ItemResolver& resolver, const Url& url, const PaletteItem& item,
                        const std::shared_ptr<ItemResolver::Entry>& entry, URLInspection& inspection) {
    const std::optional<platform::Bundle> bundle =
        resolver.inspection.openBundle ? resolver.inspection.openBundle(url) : std::nullopt;
    if (bundle) {
        inspection.applicationBundleIdentifier = bundle->identifier();
    }
    if (entry && resolver.customAppIdentifiers) {
        entry->startRead(url, resolver.access, *resolver.customAppIdentifiers);
        entry->waitUntilReady();
    }
    if (bundle) {
        inspection.applicationLaunchesInBackground =
            bundle->infoBool("LSUIElement") || bundle->infoBool("LSBackgroundOnly");
    }
    const auto& probe = resolver.applicationIdentifierProbe;
    std::optional<Evidence> evidence = probe.evidence ? probe.evidence(url) : std::nullopt;
    if (!evidence) {
        return;
    }
    if (needsSigningEvidence(item, *evidence) && probe.signingEvidence) {
        if (std::optional<Evidence> signing = probe.signingEvidence(url)) {
            evidence = std::move(signing);
        }
    }
    inspection.applicationCustomizationIdentifier = evidence->identifier;
    inspection.applicationCustomizationFileIdentityInspection = evidence->fileIdentityInspection;
    inspection.applicationCustomizationSigningIdentityInspection = evidence->signingIdentityInspection;
    inspection.applicationCustomizationIdentityEvidence = std::move(evidence);
}

void inspectAlias(const ItemResolver& resolver, const Url& url, URLInspection& inspection) {
    const URLInspectionProbe& probe = resolver.inspection;
    if (!probe.isAliasFile) {
        return;
    }
    const Expected<bool, Error> isAlias = probe.isAliasFile(url);
    if (!isAlias) {
        return;
    }
    if (!*isAlias) {
        inspection.aliasTarget = URLInspection::NotAlias{};
        return;
    }
    const Expected<Url, Error> target =
        probe.resolveAliasFile ? probe.resolveAliasFile(url) : Expected<Url, Error>(unexpected(Error::cocoa(256)));
    if (!target) {
        inspection.aliasTarget = URLInspection::AliasUnreachable{};
        const Expected<Bytes, Error> data = probe.aliasFileBookmarkData
                                                ? probe.aliasFileBookmarkData(url)
                                                : Expected<Bytes, Error>(unexpected(Error::cocoa(256)));
        if (!data) {
            return;
        }
        if (probe.bookmarkRecordsDirectory && probe.bookmarkRecordsDirectory(*data) == true) {
            inspection.iconSource = ResolvedItem::GenericFolderIcon{};
            inspection.folderAliasTarget = ResolvedItem::UnreachableAliasTarget{};
        }
        return;
    }
    inspection.iconSource = target->path();
    const auto [isDirectory, remountURL] = resolver.withAccess(*target, [&] {
        const Expected<bool, Error> directory =
            probe.isDirectory ? probe.isDirectory(*target) : Expected<bool, Error>(false);
        std::optional<Url> remount =
            resolver.volumeRemount.remountURL ? resolver.volumeRemount.remountURL(*target) : std::nullopt;
        return std::pair(directory.value_or(false), std::move(remount));
    });
    inspection.aliasTarget = URLInspection::AliasReachable{remountURL};
    if (isDirectory) {
        inspection.folderAliasTarget = *target;
    }
}

} // namespace

URLInspection inspectURL(const ItemResolver& resolver, const Url& url, const PaletteItem& item,
                         const std::shared_ptr<ItemResolver::Entry>& customAppIdentifierEntry) {
    URLInspection inspection;
    inspection.displayName = resolver.displayNameForURL ? resolver.displayNameForURL(url) : url.lastPathComponent();
    if (item.kind == PaletteItemKind::folder && resolver.volumeProbe.reference) {
        if (std::optional<VolumeReference> volume = resolver.volumeProbe.reference(url)) {
            inspection.volume = std::move(volume);
            return inspection;
        }
    }
    if (item.kind == PaletteItemKind::app) {
        inspectApplication(resolver, url, item, customAppIdentifierEntry, inspection);
    }
    inspectAlias(resolver, url, inspection);
    return inspection;
}

} // namespace zelmar
