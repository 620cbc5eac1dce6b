#include "items/customization/identity/application_customization_migration.h"

#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

#include <algorithm>

namespace zelmar {

namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Kind = Identifier::Kind;
using Evidence = ApplicationCustomizationIdentityEvidence;
using Outcome = ApplicationCustomizationMigration::Outcome;
using Source = ApplicationCustomizationMigrationSource;
using InspectionOutcome = Evidence::FileIdentityInspection::Outcome;

// What the proofs of one attempt establish.
struct MigrationFacts {
    bool bothPaths = false;
    bool destinationMatches = false;
    bool signingMatches = false;
    bool fileMatches = false;
    bool deferrable = false;
};

// Without evidence nothing was inspected, which counts as inconclusive.
template <typename Inspection>
InspectionOutcome outcomeOf(const std::optional<Evidence>& evidence, Inspection Evidence::*inspection) {
    return evidence ? static_cast<InspectionOutcome>((*evidence.*inspection).outcome())
                    : InspectionOutcome::indeterminate;
}

bool signingMatches(const Source& source, const Identifier& current, const std::optional<Evidence>& evidence) {
    if (source.identifier.kind() == Kind::bundleIdentifier && current.kind() == Kind::signedCode) {
        return source.signingIdentity && source.signingIdentity->teamIdentifier == current.teamIdentifier() &&
               source.signingIdentity->signingIdentifier == current.value();
    }
    if (source.identifier.kind() == Kind::signedCode && current.kind() == Kind::bundleIdentifier) {
        if (!evidence || !evidence->signingIdentityInspection.isIdentified()) {
            return false;
        }
        const ApplicationCustomizationSigningIdentity& found = *evidence->signingIdentityInspection.value();
        return found.teamIdentifier == source.identifier.teamIdentifier() &&
               found.signingIdentifier == source.identifier.value();
    }
    return false;
}

MigrationFacts establishFacts(const Source& source, const PaletteItem& item, const Identifier& current,
                              const std::optional<Evidence>& evidence) {
    MigrationFacts facts;
    const InspectionOutcome fileInspection = outcomeOf(evidence, &Evidence::fileIdentityInspection);
    const InspectionOutcome signingInspection = outcomeOf(evidence, &Evidence::signingIdentityInspection);
    facts.bothPaths = source.identifier.kind() == Kind::filePath && current.kind() == Kind::filePath;
    facts.destinationMatches = source.bookmarkResolvedDestinationPath == item.path;
    facts.signingMatches = signingMatches(source, current, evidence);
    facts.fileMatches = source.fileIdentity && evidence && fileInspection == InspectionOutcome::identified &&
                        *evidence->fileIdentityInspection.value() == *source.fileIdentity;
    const bool fileDeferrable = source.fileIdentity && fileInspection == InspectionOutcome::indeterminate &&
                                !facts.signingMatches && !facts.destinationMatches;
    const bool signingDeferrable = source.identifier.kind() == Kind::signedCode &&
                                   current.kind() == Kind::bundleIdentifier && !facts.fileMatches &&
                                   signingInspection == InspectionOutcome::indeterminate;
    facts.deferrable = fileDeferrable || signingDeferrable;
    return facts;
}

// The proofs a source needs before its customization may follow the item.
Outcome judge(const Source& source, const Identifier& current, const MigrationFacts& facts,
              InspectionOutcome fileInspection, bool continuityIsProven) {
    const Outcome failure = facts.deferrable ? Outcome::deferred : Outcome::rejected;
    const Kind kind = source.identifier.kind();
    if (!facts.signingMatches && !facts.fileMatches && !facts.bothPaths && !facts.destinationMatches &&
        (kind == Kind::bundleIdentifier || !isStrictlyWeaker(source.identifier, current))) {
        return failure;
    }
    if (source.fileIdentity) {
        const bool proven = fileInspection == InspectionOutcome::identified
                                ? facts.destinationMatches || facts.signingMatches || facts.fileMatches
                                : facts.destinationMatches || facts.signingMatches;
        if (!proven) {
            return Outcome::rejected;
        }
    }
    if (!facts.fileMatches && !facts.signingMatches && kind != Kind::filePath &&
        !(kind == Kind::document && facts.destinationMatches)) {
        return failure;
    }
    if (!continuityIsProven && !facts.fileMatches && !facts.signingMatches) {
        return failure;
    }
    return Outcome::migrated;
}

bool holdsCustomization(const ZelmarStore& store, const Identifier& identifier) {
    return store.findItemCustomization(ItemCustomizationTarget::application(identifier)).has_value();
}

} // namespace

bool retargetApplicationCustomization(ZelmarStore& store, const Identifier& from, const Identifier& to,
                                      const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
    const auto source = ItemCustomizationTarget::application(from);
    const auto destination = ItemCustomizationTarget::application(to);
    if (from.kind() != Identifier::Kind::filePath) {
        return store.linkApplicationCustomizations(source, destination);
    }
    if (to.kind() != Identifier::Kind::filePath) {
        return store.retargetItemCustomization(source, destination);
    }
    return store.relocateApplicationCustomization(source, destination, provenance);
}

Outcome ApplicationCustomizationMigration::attemptMigration(const Source& source, const PaletteItem& item,
                                                            bool continuityIsProven,
                                                            const std::optional<Evidence>& evidence) {
    const std::optional<Identifier> current = item.resolvedApplicationCustomizationIdentifier(linkReads_);
    if (!current) {
        return Outcome::rejected;
    }
    if (source.identifier == *current || !holdsCustomization(store_, source.identifier)) {
        return Outcome::nothingToMigrate;
    }
    const Kind kind = source.identifier.kind();
    if ((kind != Kind::filePath && current->kind() == Kind::filePath) ||
        (kind == Kind::bundleIdentifier && current->kind() == Kind::bundleIdentifier)) {
        return Outcome::rejected;
    }
    const MigrationFacts facts = establishFacts(source, item, *current, evidence);
    const Outcome judged =
        judge(source, *current, facts, outcomeOf(evidence, &Evidence::fileIdentityInspection), continuityIsProven);
    if (judged != Outcome::migrated) {
        return judged;
    }
    if (!retargetApplicationCustomization(store_, source.identifier, *current, std::nullopt)) {
        Loggers::items.error("Could not migrate application customization from %{public}s to %{public}s",
                             source.identifier.description(), current->description());
        return Outcome::rejected;
    }
    Loggers::items.log("Migrated application customization from %{public}s to %{public}s",
                       source.identifier.description(), current->description());
    return Outcome::migrated;
}

PaletteItem ApplicationCustomizationMigration::resolveCustomization(const PaletteItem& previous, PaletteItem updated,
                                                                    bool continuityIsProven,
                                                                    bool recordsDestinationPath,
                                                                    const std::optional<Evidence>& evidence) {
    if (updated.kind != PaletteItemKind::app) {
        updated.applicationCustomizationMigrationSources.clear();
        return updated;
    }
    const std::optional<Identifier> current = updated.resolvedApplicationCustomizationIdentifier(linkReads_);
    std::optional<std::string> destinationPath;
    if (recordsDestinationPath && previous.path != updated.path) {
        destinationPath = updated.path;
    }
    std::vector<Source> sources;
    const auto add = [&](const Source& source) {
        const bool repeated = std::any_of(sources.begin(), sources.end(),
                                          [&](const Source& kept) { return kept.identifier == source.identifier; });
        if (source.identifier != current && !repeated) {
            sources.push_back(source);
        }
    };
    if (const auto own = ApplicationCustomizationMigrationSource::makeFromItem(previous, destinationPath, linkReads_)) {
        add(*own);
    }
    std::for_each(previous.applicationCustomizationMigrationSources.begin(),
                  previous.applicationCustomizationMigrationSources.end(), add);
    std::for_each(updated.applicationCustomizationMigrationSources.begin(),
                  updated.applicationCustomizationMigrationSources.end(), add);

    std::vector<Source> kept;
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        if (attemptMigration(*source, updated, continuityIsProven, evidence) != Outcome::deferred) {
            continue;
        }
        kept.push_back(*source);
        std::copy_if(std::next(source), sources.end(), std::back_inserter(kept),
                     [&](const Source& later) { return holdsCustomization(store_, later.identifier); });
        break;
    }
    updated.applicationCustomizationMigrationSources = std::move(kept);
    return updated;
}

} // namespace zelmar
