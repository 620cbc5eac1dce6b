#pragma once

// ApplicationOwnershipAccess: what a palette model asks of its palette's shared application
// ownership state, the one record of which pinned item or claim shows each running application.
// All models of one palette share it; it holds them only weakly. Main thread only.
//
// - `revision` counts changes of the inputs or the result; previews cached against an older
//   revision are stale. Each operation below that changes ownership counts it up.
// - `recordResolvedItems` brings the state up to date with a configuration and its resolved items
//   and answers the current snapshot; `completeResolvedItems` fills in the application identity the
//   state remembers for application items that lack one.
// - The assignments hand a running application to a pinned item or to a claim key at once (and
//   reschedule the replacement deadline); the next snapshot shows them.
// - An expiry observer is called when a relaunched application's replacement deadline changed the
//   result, as long as its owner lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

class ApplicationOwnershipAccess {
public:
    virtual ~ApplicationOwnershipAccess() = default;

    virtual std::uint64_t revision() const = 0;
    virtual void adoptConfigurationIfNeeded(const PaletteConfiguration& configuration) = 0;
    virtual void applyConfiguration(const PaletteConfiguration& configuration) = 0;
    virtual PaletteApplicationOwnershipSnapshot recordResolvedItems(const PaletteConfiguration& configuration,
                                                                    const std::vector<ResolvedItem>& resolvedItems) = 0;
    virtual std::vector<ResolvedItem> completeResolvedItems(std::vector<ResolvedItem> resolvedItems) const = 0;
    virtual void assignApplicationToItem(const RunningApplicationDescriptor& application, const Uuid& itemID) = 0;
    virtual void assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                          const std::string& claimKey) = 0;
    virtual void addReplacementExpiryObserver(std::weak_ptr<const void> owner, std::function<void()> notify) = 0;
};

} // namespace zelmar
