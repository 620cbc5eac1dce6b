#include "foundation/color/codable_color.h"

namespace zelmar {

CodableColor CodableColor::archive(const Color& color) {
    auto archived = archiveColor(color);
    return CodableColor{archived ? std::move(*archived) : Bytes{}};
}

CodableColor CodableColor::decode(KeyedDecoder& decoder) {
    return CodableColor{decoder.decode<Bytes>("archivedData")};
}

void CodableColor::encode(KeyedEncoder& encoder) const {
    encoder.encode("archivedData", archivedData);
}

} // namespace zelmar
