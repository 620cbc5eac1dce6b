/*
 * Writes a shortcut reference as keyed values and rebuilds it from them.
 */
#include "model/items/shortcut_reference.h"

namespace zelmar {

ShortcutReference ShortcutReference::decode(KeyedDecoder& decoder) {
    // The braces fill the fields by position; both are strings, so reading "name" before "id"
    // would still compile but exchange them.
    ShortcutReference reference{decoder.decode<std::string>("id"), decoder.decode<std::string>("name")};
    reference.folderName =
        decoder.decodeOptionalIgnoringErrors<std::string>("folderName", "ShortcutReference.folderName");
    reference.iconData = decoder.decodeOptionalIgnoringErrors<Bytes>("iconData", "ShortcutReference.iconData");
    return reference;
}

void ShortcutReference::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("name", name);
    encoder.encodeIfPresent("folderName", folderName);
    encoder.encodeIfPresent("iconData", iconData);
}

} // namespace zelmar
