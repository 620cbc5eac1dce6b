#pragma once

// ApplicationCustomizationMigration: carries the customizations stored under a pinned application
// item's earlier identities over to its current one, when the proofs at hand allow it.
//
// - `attemptMigration` moves one source's customization, or says why not: nothing to move, not
//   proven yet but worth another attempt once an inspection answers (deferred), or refused.
// - `resolveCustomization` gathers the sources of an updated item (its previous own identity, then
//   the sources both versions carry, each identifier once), attempts them in order and keeps the
//   first deferred one with every later one that still holds a customization.
// - Every move goes through the store, which may refuse it; a refused move leaves the
//   customization where it was and is logged.
// Main thread only; it borrows the store and the link reads, which must outlive it.

#include "model/customization/running_application_customization_provenance.h"
#include "model/items/application_customization_identity.h"
#include "model/items/palette_item.h"
#include "model/items/symbolic_link_reads.h"

#include <optional>

namespace zelmar {

class ZelmarStore;

class ApplicationCustomizationMigration {
public:
    using Evidence = ApplicationCustomizationIdentityEvidence;

    enum class Outcome { nothingToMigrate, migrated, deferred, rejected };

    ApplicationCustomizationMigration(ZelmarStore& store, const SymbolicLinkReads& linkReads)
        : store_(store), linkReads_(linkReads) {}

    // The updated item with the migration sources that are still worth another attempt.
    PaletteItem resolveCustomization(const PaletteItem& previous, PaletteItem updated, bool continuityIsProven,
                                     bool recordsDestinationPath, const std::optional<Evidence>& evidence);
    Outcome attemptMigration(const ApplicationCustomizationMigrationSource& source, const PaletteItem& item,
                             bool continuityIsProven, const std::optional<Evidence>& evidence);

private:
    ZelmarStore& store_;
    const SymbolicLinkReads& linkReads_;
};

// Moves what is stored under `from` to `to` the way their kinds ask: a stronger identity than a
// path is linked, a path that becomes an identity is retargeted, a path moves to another path with
// the provenance of the process. False when the store refuses.
bool retargetApplicationCustomization(ZelmarStore& store, const ApplicationCustomizationIdentifier& from,
                                      const ApplicationCustomizationIdentifier& to,
                                      const std::optional<RunningApplicationCustomizationProvenance>& provenance);

// Strength of an identifier kind: bundle identifier strongest, file path weakest.
inline bool isStrictlyWeaker(const ApplicationCustomizationIdentifier& weaker,
                             const ApplicationCustomizationIdentifier& stronger) {
    return static_cast<int>(weaker.kind()) > static_cast<int>(stronger.kind());
}

} // namespace zelmar
