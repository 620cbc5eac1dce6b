/*
 * Turns bytes into valid UTF-8 in one pass, copying each sequence `isValidUtf8` accepts and
 * writing U+FFFD for what it refuses.
 */
#include "foundation/text/lossy_utf8.h"

#include "foundation/text/utf.h"

#include <string_view>

namespace zelmar {

std::string decodingUtf8Lossily(std::span<const std::uint8_t> bytes) {
    std::string text;
    std::size_t index = 0;
    while (index < bytes.size()) {
        const std::uint8_t lead = bytes[index];
        // Zero marks a byte that cannot lead a sequence, such as a stray continuation byte.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length > 0 && index + length <= bytes.size()) {
            const std::string_view candidate(reinterpret_cast<const char*>(bytes.data() + index), length);
            if (isValidUtf8(candidate)) {
                text.append(candidate);
                index += length;
                continue;
            }
        }
        text.append("\xEF\xBF\xBD");
        ++index;
        // Continuation bytes after a refused multi-byte lead share its one replacement: E2 82 41
        // gives U+FFFD, then "A".
        while (length > 1 && index < bytes.size() && (bytes[index] & 0xC0) == 0x80) {
            ++index;
        }
    }
    return text;
}

} // namespace zelmar
