#pragma once

// The bundle identifiers of chosen or dropped applications: only file URLs whose extension is
// "app" (letter case ignored) count, and of those only bundles whose Info.plist names a
// non-empty identifier; the order of the URLs is kept. Anything else is skipped, so a text file
// or a folder named ".app" without an identifier adds nothing. Each URL is checked inside its
// security scope, claimed through `access` and given back once its check ends, however it ends.
// Safe from any thread.

#include "platform/files/bundles.h"
#include "platform/files/security_scoped_resource_access.h"

#include "foundation/url.h"

#include <string>
#include <vector>

namespace zelmar::editor {

std::vector<std::string> applicationBundleIdentifiers(const std::vector<Url>& urls, const platform::Bundles& bundles,
                                                      const SecurityScopedResourceAccess& access);

} // namespace zelmar::editor
