/*
 * Turns a bundle path into one of three outcomes: no manifest, one that is there but unusable, or
 * a parsed dictionary. Callers test `present`, then `manifest`, and pass only a held dictionary to
 * manifestText.
 */
#include "platform/linux/apps/code_signature_manifest.h"

#include "foundation/json.h"

#include <fstream>
#include <sstream>

namespace zelmar::platform::linux_host {

namespace {

// Manifests are a few lines; a larger one is not ours.
constexpr std::uintmax_t kManifestLimit = 64 * 1024;

} // namespace

std::filesystem::path codeSignatureManifestPath(const std::filesystem::path& bundlePath) {
    return bundlePath / "Contents" / "_CodeSignature" / "standin.json";
}

ManifestReading readCodeSignatureManifest(const std::filesystem::path& bundlePath) {
    const std::filesystem::path path = codeSignatureManifestPath(bundlePath);
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    // Any failure to get the size, not just a missing file, reads as no manifest.
    if (status) {
        return {};
    }
    // Checked before the text is loaded; a file of exactly 65536 bytes is still read.
    if (size > kManifestLimit) {
        return {true, std::nullopt};
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Expected<PlistValue, Error> parsed = parseJson(text.str());
    if (!parsed || !parsed->asDictionary()) {
        return {true, std::nullopt};
    }
    return {true, *std::move(parsed)};
}

std::optional<std::string> manifestText(const PlistValue& manifest, std::string_view key) {
    // `manifest` must be a dictionary, since the result of asDictionary() is used untested.
    const PlistValue* value = manifest.asDictionary()->find(key);
    return value && value->asString() ? std::optional<std::string>(*value->asString()) : std::nullopt;
}

} // namespace zelmar::platform::linux_host
