/*
 * Converts a provenance record to and from keyed storage, with decode and encode using the same
 * four key names, so a key renamed on one side no longer reads back what the other wrote.
 */
#include "model/customization/running_application_customization_provenance.h"

namespace zelmar {

RunningApplicationCustomizationProvenance RunningApplicationCustomizationProvenance::decode(KeyedDecoder& decoder) {
    RunningApplicationCustomizationProvenance provenance;
    provenance.processIdentifier = decoder.decode<std::int32_t>("processIdentifier");
    // The two optional keys may be missing, which leaves nothing in the field; the identifier and
    // path are required.
    provenance.applicationSerialNumber =
        decoder.decodeIfPresent<RunningApplicationSerialNumber>("applicationSerialNumber");
    provenance.launchDate = decoder.decodeIfPresent<PlistDate>("launchDate");
    provenance.sourcePath = decoder.decode<std::string>("sourcePath");
    return provenance;
}

void RunningApplicationCustomizationProvenance::encode(KeyedEncoder& encoder) const {
    encoder.encode("processIdentifier", processIdentifier);
    encoder.encodeIfPresent("applicationSerialNumber", applicationSerialNumber);
    encoder.encodeIfPresent("launchDate", launchDate);
    encoder.encode("sourcePath", sourcePath);
}

} // namespace zelmar
