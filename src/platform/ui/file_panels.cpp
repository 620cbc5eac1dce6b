/*
 * Maps a content type identifier to its file-name extension by scanning a small fixed table; the
 * match is exact, including case.
 */
#include "platform/ui/file_panels.h"

#include <array>

namespace zelmar::platform {
namespace {

struct ContentTypeEntry {
    std::string_view type;
    std::string_view extension;
};

// The types the system's panels ask for; an empty extension stands for "any name".
constexpr std::array kContentTypes = {
    ContentTypeEntry{ContentType::item, ""},
    ContentTypeEntry{ContentType::folder, ""},
    ContentTypeEntry{ContentType::applicationBundle, "app"},
    ContentTypeEntry{ContentType::png, "png"},
    ContentTypeEntry{ContentType::icns, "icns"},
    ContentTypeEntry{ContentType::iconComposerIcon, "icon"},
    ContentTypeEntry{ContentType::palettes, "zelmarvekpalettes"},
};

} // namespace

std::optional<std::string_view> contentTypeExtension(std::string_view type) {
    for (const ContentTypeEntry& entry : kContentTypes) {
        if (entry.type == type) {
            // A known type without an extension answers an engaged optional holding "", so callers
            // must test the optional itself, not the text, to tell it from an unknown type.
            return entry.extension;
        }
    }
    return std::nullopt;
}

} // namespace zelmar::platform
