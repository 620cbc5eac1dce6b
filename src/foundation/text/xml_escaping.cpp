/*
 * Appends text to a string byte by byte, replacing the three markup characters, so multibyte UTF-8
 * sequences pass through unchanged.
 */
#include "foundation/text/xml_escaping.h"

namespace zelmar {

void appendXmlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace zelmar
