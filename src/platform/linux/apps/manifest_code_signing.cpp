/*
 * Answers code-signing questions from a bundle's manifest and from SHA-256 digests taken of its
 * files at the time of asking. The public methods wrap the `...Now` functions in readWithin, which
 * supplies kCodeSigningCodeNotFound as the fallback result. A validity check reads the manifest
 * once, derives a status from it, and only then weighs a requirement, if one was given. Writing
 * and checking share fileSHA256, so the digests recorded and those compared have the same
 * lower-case form. No result is kept between calls: each one reads the disk again.
 */
#include "platform/linux/apps/manifest_code_signing.h"

#include "platform/linux/apps/code_signature_manifest.h"
#include "platform/linux/outside_reads.h"

#include "foundation/json.h"
#include "foundation/libraries/crypto.h"
#include "foundation/plist/property_list.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace zelmar::platform::linux_host {

namespace fs = std::filesystem;

namespace {

constexpr std::array kTrustedAnchors{std::string_view("apple"), std::string_view("developer"),
                                     std::string_view("adhoc")};

// The executable an Info.plist names, bundle-relative; nothing for a bundle without one.
std::optional<std::string> bundleExecutable(const fs::path& bundlePath) {
    Expected<PlistValue, Error> info = readPlistFile(bundlePath / "Contents" / "Info.plist");
    if (!info || !info->asDictionary()) {
        return std::nullopt;
    }
    const std::optional<std::string> name = manifestText(*info, "CFBundleExecutable");
    // A name with a slash yields nothing, so only a single path component is ever appended below.
    if (!name || name->empty() || name->find('/') != std::string::npos) {
        return std::nullopt;
    }
    return "Contents/MacOS/" + *name;
}

// Strict validation also wants the bundle's executable among the sealed files.
bool isSealed(const fs::path& bundlePath, const PlistValue& manifest, bool strict) {
    const PlistValue* files = manifest.asDictionary()->find("files");
    // Without a "files" entry the bundle still counts as sealed, unless the check is strict and
    // Info.plist names an executable.
    if (!files) {
        return !strict || !bundleExecutable(bundlePath);
    }
    if (!files->asDictionary()) {
        return false;
    }
    // The lookup goes by exact text: an Info.plist naming "Mail" needs the key
    // "Contents/MacOS/Mail", and another spelling of the same path does not count.
    const std::optional<std::string> executable = strict ? bundleExecutable(bundlePath) : std::nullopt;
    if (executable && !files->asDictionary()->contains(*executable)) {
        return false;
    }
    for (const auto& [relative, digest] : *files->asDictionary()) {
        const std::string& name = relative;
        // Listed names must stay inside the bundle once normalized: "a/../b" becomes "b" and
        // passes, while "a/../../b" becomes "../b" and fails. The test is on leading text, so a
        // name such as "..data" fails too.
        if (name.empty() || name.front() == '/' || fs::path(name).lexically_normal().string().starts_with("..") ||
            !digest.asString()) {
            return false;
        }
        // An unreadable file gives an empty optional, which never equals the recorded digest, so
        // it fails just as a changed file does. The comparison is case-sensitive: a digest
        // recorded in upper case does not match.
        if (fileSHA256(bundlePath / name) != std::optional<std::string>(*digest.asString())) {
            return false;
        }
    }
    return true;
}

CodeSigningStatus validityOf(const fs::path& bundlePath, const ManifestReading& reading, bool strict) {
    if (!reading.present) {
        return kCodeSigningUnsigned;
    }
    if (!reading.manifest) {
        return kCodeSigningHashMismatch;
    }
    // Decided before any file is hashed. A value that is not an integer is passed over and the
    // ordinary checks run.
    if (const PlistValue* forced = reading.manifest->asDictionary()->find("forcedStatus")) {
        if (const std::optional<std::int64_t> status = forced->asInt64()) {
            return static_cast<CodeSigningStatus>(*status);
        }
    }
    if (!isSealed(bundlePath, *reading.manifest, strict)) {
        return kCodeSigningHashMismatch;
    }
    // An anchor that is absent or not a string counts as "developer".
    const std::string anchor = manifestText(*reading.manifest, "anchor").value_or("developer");
    return std::find(kTrustedAnchors.begin(), kTrustedAnchors.end(), anchor) == kTrustedAnchors.end()
               ? kCodeSigningUntrusted
               : 0;
}

// The quoted operand of a one-rule requirement such as `identifier "X"`; nothing for other text.
std::optional<std::string> quotedOperand(std::string_view requirement, std::string_view keyword,
                                         std::string_view quote) {
    if (!requirement.starts_with(keyword)) {
        return std::nullopt;
    }
    std::string_view rest = requirement.substr(keyword.size());
    // At least one space must follow the keyword: position 0 means the operand is run together
    // with it, and npos means nothing but spaces is left.
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos || start == 0) {
        return std::nullopt;
    }
    rest = rest.substr(start);
    // The size test keeps one quote mark from serving as both the opening and the closing one. For
    // `identifier "X"` the rest is `"X"`, three characters where at least two are needed, and the
    // operand is X.
    if (!rest.starts_with(quote) || rest.size() < quote.size() + 1 || rest.back() != '"') {
        return std::nullopt;
    }
    const std::string_view operand = rest.substr(quote.size(), rest.size() - quote.size() - 1);
    // An inner quote means more than one rule. `identifier "a" or identifier "b"` would give the
    // operand `a" or identifier "b`, so it is refused rather than half understood.
    if (operand.empty() || operand.find('"') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(operand);
}

bool satisfies(const fs::path& path, const ManifestReading& reading, CodeSigningStatus validity,
               const std::string& requirement) {
    if (const std::optional<std::string> identifier = quotedOperand(requirement, "identifier", "\"")) {
        // Validity is tested first because unsigned code also gets here, with no manifest to
        // dereference. A validity of 0 from validityOf implies that the manifest is held.
        return validity == 0 && manifestText(*reading.manifest, "identifier") == identifier;
    }
    // This rule does not look at `validity`, so unsigned code can meet it by its digest alone.
    if (std::optional<std::string> digest = quotedOperand(requirement, "cdhash", "H\"")) {
        // fileSHA256 answers in lower case, so an operand written in upper case has to be folded
        // before the comparison.
        std::transform(digest->begin(), digest->end(), digest->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::error_code status;
        // Three cases: a directory gives its executable, or nothing when it names none, which
        // fails the rule; anything else gives an empty string, meaning that `path` itself is
        // hashed.
        const std::optional<std::string> executable =
            fs::is_directory(path, status) ? bundleExecutable(path) : std::optional<std::string>(std::string());
        return executable && fileSHA256(executable->empty() ? path : path / *executable) == digest;
    }
    return false;
}

} // namespace

std::optional<std::string> fileSHA256(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    Sha256 digest;
    std::array<char, 65536> buffer{};
    bool ok = true;
    // The last read usually comes up short and sets the stream's end and fail bits, yet its
    // gcount() bytes are still hashed before the loop ends. An empty file passes through once with
    // 0 bytes and gets the digest of empty input.
    while (ok && file) {
        file.read(buffer.data(), buffer.size());
        ok = digest.update(bytesOf({buffer.data(), static_cast<std::size_t>(file.gcount())}));
    }
    // Only a loop that stopped at the end of the file gives a digest; a read error part-way leaves
    // eof() unset and yields nothing.
    const std::optional<Sha256Digest> finished = ok && file.eof() ? digest.finish() : std::nullopt;
    return finished ? std::optional(lowercaseHex(*finished)) : std::nullopt;
}

bool writeCodeSignatureManifest(const fs::path& bundlePath, const CodeSignatureManifest& signature) {
    PlistDictionary manifest;
    manifest.set("identifier", PlistValue(signature.identifier));
    if (signature.teamIdentifier) {
        manifest.set("teamIdentifier", PlistValue(*signature.teamIdentifier));
    }
    manifest.set("platformIdentifier", PlistValue(signature.platformIdentifier));
    manifest.set("anchor", PlistValue(signature.anchor));
    if (signature.forcedStatus) {
        manifest.set("forcedStatus", PlistValue(static_cast<std::int64_t>(*signature.forcedStatus)));
    }
    // An empty list writes no "files" key at all, which isSealed treats differently from a
    // dictionary.
    if (!signature.sealedFiles.empty()) {
        PlistDictionary files;
        for (const std::string& file : signature.sealedFiles) {
            const std::optional<std::string> digest = fileSHA256(bundlePath / file);
            // Returning here leaves the disk untouched. All digests and the JSON text are made
            // before the old manifest is truncated, so a failure in either keeps it.
            if (!digest) {
                return false;
            }
            files.set(file, PlistValue(*digest));
        }
        manifest.set("files", PlistValue(std::move(files)));
    }
    const Expected<std::string, Error> json = writeJson(PlistValue(std::move(manifest)));
    if (!json) {
        return false;
    }
    const fs::path path = codeSignatureManifestPath(bundlePath);
    std::error_code status;
    fs::create_directories(path.parent_path(), status);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << *json;
    return !status && file.good();
}

namespace {

StaticCodeCreation createStaticCodeNow(const std::string& path) {
    StaticCodeCreation creation;
    std::error_code status;
    creation.status = fs::exists(path, status) ? 0 : kCodeSigningCodeNotFound;
    if (creation.status == 0) {
        creation.code = StaticCode{path};
    }
    return creation;
}

CodeSigningStatus checkValidityNow(const StaticCode& code, std::uint32_t flags,
                                   const std::optional<std::string>& requirement) {
    const ManifestReading reading = readCodeSignatureManifest(code.path);
    // Only the strict bit matters here: flags of 17 (16 + 1) check strictly, flags of 1 do not.
    const CodeSigningStatus validity = validityOf(code.path, reading, (flags & kCodeSigningStrictValidate) != 0);
    if (!requirement) {
        return validity;
    }
    // Unsigned code goes on to the requirement, because a cdhash rule can still hold for it and
    // then the answer is 0. Any other failure is reported as it is, ahead of the requirement.
    if (validity != 0 && validity != kCodeSigningUnsigned) {
        return validity;
    }
    return satisfies(code.path, reading, validity, *requirement) ? 0 : kCodeSigningRequirementFailed;
}

SigningInformationResult signingInformationNow(const StaticCode& code) {
    SigningInformationResult result;
    PlistDictionary information;
    const ManifestReading reading = readCodeSignatureManifest(code.path);
    // Nothing is verified here: identifiers are reported even when sealed files have changed.
    // Without a usable manifest the dictionary stays empty.
    if (reading.manifest) {
        if (auto identifier = manifestText(*reading.manifest, "identifier")) {
            information.set(std::string(kSigningInformationIdentifier), PlistValue(*std::move(identifier)));
        }
        if (auto team = manifestText(*reading.manifest, "teamIdentifier");
            team && manifestText(*reading.manifest, "anchor") != std::optional<std::string>("adhoc")) {
            information.set(std::string(kSigningInformationTeamIdentifier), PlistValue(*std::move(team)));
        }
        if (const PlistValue* platform = reading.manifest->asDictionary()->find("platformIdentifier");
            platform && platform->asInt64()) {
            information.set(std::string(kSigningInformationPlatformIdentifier), PlistValue(*platform->asInt64()));
        }
    }
    result.information = PlistValue(std::move(information));
    return result;
}

} // namespace

ManifestCodeSigning::ManifestCodeSigning(std::chrono::milliseconds readDeadline) : readDeadline_(readDeadline) {}

StaticCodeCreation ManifestCodeSigning::createStaticCode(const std::string& path, std::uint32_t) const {
    // The lambda holds its own copy of `path`, so it does not depend on the caller's string. The
    // flags are ignored.
    return readWithin(
        path, readDeadline_, [path] { return createStaticCodeNow(path); },
        StaticCodeCreation{kCodeSigningCodeNotFound, std::nullopt});
}

CodeSigningStatus ManifestCodeSigning::checkValidity(const StaticCode& code, std::uint32_t flags,
                                                     const std::optional<std::string>& requirement) const {
    // Manifest, sealed files and requirement share one deadline, so an intact bundle that takes
    // too long to hash also gets the fallback status.
    return readWithin(
        code.path, readDeadline_, [code, flags, requirement] { return checkValidityNow(code, flags, requirement); },
        kCodeSigningCodeNotFound);
}

SigningInformationResult ManifestCodeSigning::signingInformation(const StaticCode& code, std::uint32_t) const {
    return readWithin(
        code.path, readDeadline_, [code] { return signingInformationNow(code); },
        SigningInformationResult{kCodeSigningCodeNotFound, std::nullopt});
}

} // namespace zelmar::platform::linux_host
