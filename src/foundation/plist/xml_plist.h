#pragma once

// The XML property-list format, read by a small strict parser: every scalar's text is checked
// (integers in range, reals, real calendar dates, strict Base64), unknown elements and entities
// are refused, and nesting is bounded. Used through foundation/property_list.h; errors are plain
// reasons that the caller wraps.

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

namespace zelmar::plist {

Expected<PlistValue, std::string> readXmlPlist(std::string_view text, std::size_t maxDepth);

// Apple's layout: XML declaration, DOCTYPE, tab indentation. The value must have passed
// plistWriteProblem for the XML format.
std::string writeXmlPlist(const PlistValue& value);

} // namespace zelmar::plist
