/*
 * Passes the archived bytes through unexamined; both directions must use the same key.
 */
#include "model/palettes/codable_color.h"

namespace zelmar {

CodableColor CodableColor::decode(KeyedDecoder& decoder) {
    return CodableColor{decoder.decode<Bytes>("archivedData")};
}

void CodableColor::encode(KeyedEncoder& encoder) const {
    encoder.encode("archivedData", archivedData);
}

} // namespace zelmar
