#pragma once

// ShortcutReference: the stored description of the shortcut a "shortcut" palette item runs. Its
// identity is `id` (the shortcut's identifier in the Shortcuts library); equality compares all
// four fields, the icon bytes by content.
//
// Stored form: "id" and "name" (strings) always, "folderName" (string) and "iconData" (data) only
// when present, in that order. "id" and "name" are required when read; the two optional fields
// are read leniently, so a damaged one is logged and dropped while the reference survives.

#include <optional>
#include <string>

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

namespace zelmar {

struct ShortcutReference {
    std::string id;
    std::string name;
    std::optional<std::string> folderName = std::nullopt;
    // PNG bytes of the shortcut's icon.
    std::optional<Bytes> iconData = std::nullopt;

    static ShortcutReference decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ShortcutReference&) const = default;
};

} // namespace zelmar
