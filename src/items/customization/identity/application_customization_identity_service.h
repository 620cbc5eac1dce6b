#pragma once

// ApplicationCustomizationIdentityService: keeps stored application customizations attached to the
// identifier their application is known by now, as applications run, are re-inspected, move and
// are updated. Confined to the main thread; nothing it does throws, and it never waits.
//
// - Running processes: `updateRunningApplications` keeps one record per process that has a
//   customization identifier (rebuilt at every update). When a still-running process becomes known
//   by a stronger identifier (or another path), its customization moves with it. For every process
//   it looks for customizations stored under weaker identities and moves those it can prove belong
//   to the process: path proofs at once, file-identity and code-signing proofs once a background
//   inspection of the bundle answers. One inspection task per process; it is not restarted while
//   the request stays equal, and its answer is dropped when the request changed meanwhile.
// - Pinned items: `resolveCustomization` carries the customizations of an updated item's earlier
//   identities over to its current one and keeps only the sources whose evidence is inconclusive
//   (ApplicationCustomizationMigration does it).
// - Every move goes through the store, which may refuse it; a refused move leaves the
//   customization where it was.
// - Tasks reach the service only weakly; destroying the service cancels them.

#include "foundation/async/executors/executor.h"
#include "foundation/url.h"
#include "items/customization/identity/application_customization_identifier_probe.h"
#include "items/customization/identity/application_customization_migration.h"
#include "items/volumes/volume_change.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"
#include "model/customization/running_application_customization_provenance.h"
#include "model/items/application_customization_identity.h"
#include "model/items/palette_item.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelmar {

class ZelmarStore;

class ApplicationCustomizationIdentityService {
public:
    using Evidence = ApplicationCustomizationIdentityEvidence;
    using Identifier = ApplicationCustomizationIdentifier;
    // The running-application monitor's rule for a process's bundle location (bundle URL, then
    // executable URL); nothing when there is none.
    using BundleURLResolver =
        std::function<std::optional<Url>(const std::optional<Url>& bundleURL, const std::optional<Url>& executableURL)>;
    // Symbolic links of an absolute, standardized path resolved.
    using SymlinkResolver = std::function<std::string(const std::string& path)>;

    struct Environment {
        Executor* main = nullptr;
        // Where bundle inspections run; never the main executor in the application.
        Executor* inspection = nullptr;
        BundleURLResolver resolveApplicationBundleURL;
        SymlinkResolver resolvingSymlinks;
        // How an item's own identity resolves the links of its path.
        std::shared_ptr<const SymbolicLinkReads> linkReads;
    };

    using MigrationOutcome = ApplicationCustomizationMigration::Outcome;

    // The store must outlive the service. Without a canonicalizer a bundle URL is standardized and
    // its symbolic links are resolved.
    ApplicationCustomizationIdentityService(ZelmarStore& store, ApplicationCustomizationIdentifierProbe probe,
                                            Environment environment, std::function<Url(const Url&)> canonicalize = {});
    ~ApplicationCustomizationIdentityService();
    ApplicationCustomizationIdentityService(const ApplicationCustomizationIdentityService&) = delete;
    ApplicationCustomizationIdentityService& operator=(const ApplicationCustomizationIdentityService&) = delete;

    void updateRunningApplications(const std::vector<RunningApplicationDescriptor>& applications);
    // Their bundle locations are computed again at the next update and their recovery renewed.
    void invalidateIdentities(const std::unordered_set<RunningApplicationIdentity>& identities);
    // Invalidates every process whose bundle lies on (or is) a changed volume.
    void volumesDidChange(const std::vector<VolumeChange>& changes);

    // The updated item with the migration sources that are still worth another attempt.
    PaletteItem resolveCustomization(const PaletteItem& previous, PaletteItem updated, bool continuityIsProven,
                                     bool recordsDestinationPath, const std::optional<Evidence>& evidence);
    MigrationOutcome attemptMigration(const ApplicationCustomizationMigrationSource& source, const PaletteItem& item,
                                      bool continuityIsProven, const std::optional<Evidence>& evidence);

    // The process a customization is made from: none without a serial number or launch date to
    // tell its run apart, or without a bundle location.
    static std::optional<RunningApplicationCustomizationProvenance>
    makeProvenance(const RunningApplicationDescriptor& descriptor, const BundleURLResolver& resolveApplicationBundleURL,
                   const SymlinkResolver& resolvingSymlinks);

    // Whether an inspection task is running for the process.
    bool hasRecoveryTask(const RunningApplicationIdentity& identity) const;

    struct State;

private:
    std::shared_ptr<const SymbolicLinkReads> linkReads_;
    std::shared_ptr<State> state_;
    ApplicationCustomizationMigration migration_;
};

} // namespace zelmar
