#pragma once

// The code-signature manifest of a bundle, "Contents/_CodeSignature/standin.json": read whole when
// it is at most 64 KiB and a JSON object. Both the Linux host's signature checks and the simulated
// Mac's read it the same way.

#include "foundation/plist/property_list.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform::linux_host {

struct ManifestReading {
    // Whether the bundle has a manifest file at all.
    bool present = false;
    // Its contents, when it is readable, small enough and an object.
    std::optional<PlistValue> manifest;
};

std::filesystem::path codeSignatureManifestPath(const std::filesystem::path& bundlePath);
ManifestReading readCodeSignatureManifest(const std::filesystem::path& bundlePath);
// The string a manifest (a dictionary) holds under `key`.
std::optional<std::string> manifestText(const PlistValue& manifest, std::string_view key);

} // namespace zelmar::platform::linux_host
