/*
 * Builds a stateless probe that reads a bundle's Info.plist and turns its identifier into
 * normalized evidence. A location it cannot read yields nothing, whereas a readable dictionary
 * yields evidence even if that evidence is empty.
 */
#include "model/items/application_customization_identifier_probe.h"

#include "foundation/property_list.h"

#include <filesystem>

namespace zelmar {

namespace {

std::optional<ApplicationCustomizationIdentityEvidence> bundleEvidence(const Url& url) {
    if (!url.isFileURL()) {
        return std::nullopt;
    }
    const std::filesystem::path infoPath = std::filesystem::path(url.path()) / "Contents" / "Info.plist";
    const Expected<PlistValue, Error> info = readPlistFile(infoPath);
    if (!info || !info->asDictionary()) {
        return std::nullopt;
    }
    ApplicationCustomizationIdentityEvidence evidence;
    // A missing key, a value that is not text and text of white space alone all leave the
    // identifier unset.
    if (const PlistValue* value = info->asDictionary()->find("CFBundleIdentifier"); value && value->asString()) {
        evidence.identifier = ApplicationCustomizationIdentifier::normalizedBundleIdentifier(*value->asString());
    }
    return evidence;
}

} // namespace

ApplicationCustomizationIdentifierProbe ApplicationCustomizationIdentifierProbe::live() {
    return {bundleEvidence};
}

} // namespace zelmar
