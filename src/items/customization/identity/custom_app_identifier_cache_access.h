#pragma once

// The process's custom-application-identifier cache as the running-application monitor sees it:
// `makeCustomAppIdentifierCacheAccess` wraps the one shared ApplicationCustomAppIdentifierCache
// (which it keeps alive) in the small interface the customization identity tracker expects. Reads
// of running applications go through the cache's running-application keys, without
// security-scoped access, and answer within the cache's time-out. Safe from any thread.

#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "running/monitor/identity/application_customization_identity_tracker.h"

#include <memory>

namespace zelmar {

std::shared_ptr<CustomAppIdentifierCacheAccess>
makeCustomAppIdentifierCacheAccess(std::shared_ptr<ApplicationCustomAppIdentifierCache> cache);

} // namespace zelmar
