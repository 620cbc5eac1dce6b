#pragma once

// The application exclusion identity resolver the application runs with: it resolves the item's
// bookmark without interaction (logging a failure at info level and falling back to the item's
// path where paths may be used), holds security-scoped access while the probe reads the bundle,
// and answers only a bundle-identifier identity, not lower-cased. It runs synchronously on the
// caller's thread and touches the file system.

#include "items/bookmarks/bookmark_services.h"
#include "items/customization/identity/application_customization_identifier_probe.h"
#include "platform/files/security_scoped_resource_access.h"
#include "store/exclusions/application_exclusion.h"

namespace zelmar {

ApplicationExclusionIdentityResolver
liveApplicationExclusionIdentityResolver(BookmarkServices bookmarks, SecurityScopedResourceAccess access,
                                         ApplicationCustomizationIdentifierProbe probe);

} // namespace zelmar
