#pragma once

// The bundle identifiers of chosen or dropped applications: only file URLs whose extension is
// "app" (letter case ignored) count, and of those only bundles whose Info.plist names a
// non-empty identifier; the order of the URLs is kept. Anything else is skipped, so a text file
// or a folder named ".app" without an identifier adds nothing. Safe from any thread.

#include "platform/files/bundles.h"

#include "foundation/url.h"

#include <string>
#include <vector>

namespace zelmar::editor {

std::vector<std::string> applicationBundleIdentifiers(const std::vector<Url>& urls, const platform::Bundles& bundles);

} // namespace zelmar::editor
