/*
 * Decides whether an application item's cached customization identifier still holds against fresh
 * inspection evidence, and records the outcome on the item. `applyApplicationIdentityStep` drives
 * it: it settles the identifier first, then brings the stored file and signing identities up to
 * date. An inspection that is neither absent nor identified proves nothing, so it leaves stored
 * values alone.
 */
#include "items/resolution/application_identity_continuity.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Kind = Identifier::Kind;
using Evidence = ApplicationCustomizationIdentityEvidence;

// Only the order counts. A fresh signed-code identifier (2) replaces a cached file path (0), while
// a fresh document identifier (1) leaves a cached bundle identifier (3) in place unless that one's
// basis is gone.
int strength(Kind kind) {
    switch (kind) {
    case Kind::bundleIdentifier:
        return 3;
    case Kind::signedCode:
        return 2;
    case Kind::document:
        return 1;
    case Kind::filePath:
        return 0;
    }
    return 0;
}

// Whether the evidence proves that the basis of the cached identifier is gone.
bool basisIsGone(const Identifier& cached, const Evidence& evidence) {
    switch (cached.kind()) {
    case Kind::bundleIdentifier:
        return evidence.bundleIdentifierInspection.isAbsent();
    case Kind::signedCode:
        return evidence.signingIdentityInspection.isAbsent();
    case Kind::document:
        return evidence.fileIdentityInspection.isAbsent();
    // No inspection vouches for a path, so it never outlives evidence that fails to name it again.
    case Kind::filePath:
        return true;
    }
    return true;
}

// Returns true only when the stored value really changed; absent with nothing stored, or
// identified with an equal value, gives false.
template <typename Inspection, typename Stored> bool applyInspection(const Inspection& inspection, Stored& stored) {
    if (inspection.isAbsent() && stored) {
        stored.reset();
        return true;
    }
    if (inspection.isIdentified() && stored != inspection.value()) {
        stored = inspection.value();
        return true;
    }
    return false;
}

} // namespace

// Signing and file identity are weighed first, to tell whether this is still the same application;
// only then are the identifiers compared. An empty result means no identity is supported.
std::optional<Identifier> supportedApplicationIdentity(const PaletteItem& item, const Evidence& evidence) {
    const std::optional<Identifier>& cached = item.applicationCustomizationIdentifier;
    if (!cached) {
        return evidence.identifier;
    }
    std::optional<ApplicationCustomizationSigningIdentity> storedSigning = item.applicationCustomizationSigningIdentity;
    // A signed-code identifier carries its own team and value, which take precedence over the
    // separately stored signing identity.
    if (cached->kind() == Kind::signedCode) {
        storedSigning = ApplicationCustomizationSigningIdentity{cached->teamIdentifier(), cached->value()};
    }
    // Needs both a current and a stored file identity; if either is missing, it does not count as
    // a mismatch.
    const bool fileMismatch = evidence.fileIdentityInspection.isIdentified() &&
                              item.applicationCustomizationFileIdentity &&
                              *item.applicationCustomizationFileIdentity != *evidence.fileIdentityInspection.value();
    const auto& signing = evidence.signingIdentityInspection;
    if (signing.isAbsent()) {
        if (cached->kind() == Kind::signedCode || fileMismatch) {
            return evidence.identifier;
        }
    } else if (signing.isIndeterminate() || !storedSigning) {
        // With no two signatures to compare, the file identity alone decides. When both are known
        // and equal, a file mismatch is ignored, so the same signer's code in a new file can keep
        // its identifier.
        if (fileMismatch) {
            return evidence.identifier;
        }
    } else if (*signing.value() != *storedSigning) {
        return evidence.identifier;
    }
    if (evidence.identifier) {
        if (*evidence.identifier == *cached) {
            return cached;
        }
        if (strength(evidence.identifier->kind()) >= strength(cached->kind()) || basisIsGone(*cached, evidence)) {
            return evidence.identifier;
        }
        return cached;
    }
    // With no fresh identifier, the cached one survives until its basis is proved absent; a cached
    // file path is dropped at once.
    return basisIsGone(*cached, evidence) ? std::nullopt : cached;
}

bool applyApplicationIdentityStep(PaletteItem& item, const PaletteItem& handed, const URLInspection& inspection,
                                  const Url& url) {
    bool changed = false;
    if (item.kind != PaletteItemKind::app) {
        // Taken before the resets, which would otherwise hide that there was something to clear.
        changed = item.applicationCustomizationIdentifier || item.applicationCustomizationFileIdentity ||
                  item.applicationCustomizationSigningIdentity ||
                  !item.applicationCustomizationMigrationSources.empty();
        item.applicationCustomizationIdentifier.reset();
        item.applicationCustomizationFileIdentity.reset();
        item.applicationCustomizationSigningIdentity.reset();
        item.applicationCustomizationMigrationSources.clear();
        return changed;
    }
    if (const auto& evidence = inspection.applicationCustomizationIdentityEvidence) {
        // The evidence is judged against `handed`, but changes are detected on and written to
        // `item`.
        const std::optional<Identifier> supported = supportedApplicationIdentity(handed, *evidence);
        const std::optional<Identifier>& cached = item.applicationCustomizationIdentifier;
        if (!supported && cached) {
            item.applicationCustomizationIdentifier.reset();
            Loggers::items.log(
                "Cleared application identity for %{public}s after current evidence no longer supported its cached "
                "identity",
                url.path());
            changed = true;
        } else if (supported && supported != cached) {
            item.applicationCustomizationIdentifier = supported;
            Loggers::items.log("Recorded application identity %{public}s for %{public}s", supported->description(),
                               url.path());
            changed = true;
        }
    }
    // The call stands left of `||` so that it runs even when `changed` is already true; the other
    // way round, short-circuiting would skip the update.
    changed = applyInspection(inspection.applicationCustomizationFileIdentityInspection,
                              item.applicationCustomizationFileIdentity) ||
              changed;
    changed = applyInspection(inspection.applicationCustomizationSigningIdentityInspection,
                              item.applicationCustomizationSigningIdentity) ||
              changed;
    return changed;
}

} // namespace zelmar
