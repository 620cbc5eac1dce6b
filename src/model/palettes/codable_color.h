#pragma once

// CodableColor: a colour kept in a stored record as the keyed archive of a platform colour.
//
// Two colours are equal when their archived bytes are equal, so two archives of the same colour
// that differ in their bytes are different values. Stored as {"archivedData": <data>}; the key is
// required. Empty data is a valid value that never reads back as a colour, so whoever reads the
// colour falls back as its own record says.

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

namespace zelmar {

struct CodableColor {
    Bytes archivedData;

    static CodableColor decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;

    bool operator==(const CodableColor&) const = default;
};

} // namespace zelmar
