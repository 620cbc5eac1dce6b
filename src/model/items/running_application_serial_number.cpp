/*
 * Converts the serial number to and from its keyed record and formats it for logs, so halves 0 and
 * 4660 print as "ASN 0:4660".
 */
#include "model/items/running_application_serial_number.h"

namespace zelmar {

RunningApplicationSerialNumber RunningApplicationSerialNumber::decode(KeyedDecoder& decoder) {
    // Both halves share one type, so swapped reads would still compile.
    return {decoder.decode<std::uint32_t>("highPart"), decoder.decode<std::uint32_t>("lowPart")};
}

void RunningApplicationSerialNumber::encode(KeyedEncoder& encoder) const {
    encoder.encode("highPart", highPart);
    encoder.encode("lowPart", lowPart);
}

std::string RunningApplicationSerialNumber::description() const {
    return "ASN " + std::to_string(highPart) + ":" + std::to_string(lowPart);
}

} // namespace zelmar
