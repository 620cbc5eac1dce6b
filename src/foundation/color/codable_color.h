#pragma once

// CodableColor: a colour kept in a stored record as the keyed archive of a platform colour.
//
// Two colours are equal when their archived bytes are equal, so two archives of the same colour
// that differ in their bytes are different values. Stored as {"archivedData": <data>}; the key is
// required. Empty data is a valid value that never reads back as a colour, so whoever reads the
// colour falls back as its own record says. Archiving never fails: a colour that cannot be
// archived gives empty data.

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/color/color.h"

namespace zelmar {

struct CodableColor {
    Bytes archivedData;

    // The keyed archive of `color`; empty data when the colour cannot be archived, so callers that
    // store colours store none for an empty archive.
    static CodableColor archive(const Color& color);

    static CodableColor decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;

    bool operator==(const CodableColor&) const = default;
};

} // namespace zelmar
