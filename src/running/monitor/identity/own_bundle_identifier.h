#pragma once

// The program's own bundle identifier, as the running-application monitor compares it: the main
// bundle's identifier, or "co.orvento.ZelmarVek.dev" when the bundle has none. The composition
// root reads it once and hands the text to whoever compares with it, so it stays the same for the
// whole run.

#include "platform/system/system_info.h"

#include <string>

namespace zelmar {

std::string ownBundleIdentifier(const platform::SystemInfo& systemInfo);

} // namespace zelmar
