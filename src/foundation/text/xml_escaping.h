#pragma once

// appendXmlEscaped: text as an XML document holds it between tags: "&", "<" and ">" as their
// entities, everything else as it is (attribute values, which quotes end, are not written this way).

#include <string>
#include <string_view>

namespace zelmar {

void appendXmlEscaped(std::string& out, std::string_view text);

} // namespace zelmar
