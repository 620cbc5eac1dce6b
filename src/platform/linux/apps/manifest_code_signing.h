#pragma once

// ManifestCodeSigning: code signatures as this system records them, on the real disk. A bundle is
// signed when it carries the manifest "Contents/_CodeSignature/standin.json":
//
//     {"identifier": "com.example.mail", "teamIdentifier": "ABCDE12345", "platformIdentifier": 0,
//      "anchor": "developer", "files": {"Contents/MacOS/Mail": "<sha256 in hex>"},
//      "forcedStatus": -67061}
//
// - No manifest: creation succeeds and the validity check answers kCodeSigningUnsigned. A path that
//   does not exist has no code at all (kCodeSigningCodeNotFound).
// - The manifest seals the files it lists: a listed file that is missing or whose SHA-256 differs,
//   under strict validation a bundle executable (Info.plist "CFBundleExecutable") that is not
//   listed, or a manifest that is
//   not a JSON object answers kCodeSigningHashMismatch, as for a signature that no longer matches.
//   An anchor other than "apple", "developer" or "adhoc": kCodeSigningUntrusted. A "forcedStatus" is
//   what the validity check answers.
// - Requirements: `identifier "X"` holds for valid code signed as X; `cdhash H"<hex>"` for code
//   whose main file (the bundle's executable, or the plain file itself) has that SHA-256. Any other
//   requirement text is not satisfied (kCodeSigningRequirementFailed): an unknown rule never admits.
// - The signing information holds the manifest's identifiers under the CodeSigning keys; an ad-hoc
//   signature has no team identifier.
// Hashing reads the sealed files in full; safe from any thread. Each operation reads the bundle as
// one outside read with `readDeadline` (platform/linux/outside_reads.h): a bundle that does not
// answer within it has no code (kCodeSigningCodeNotFound), so nothing on it is trusted.

#include "platform/apps/code_signing.h"
#include "platform/files/file_system.h"

#include <chrono>
#include <filesystem>

namespace zelmar::platform::linux_host {

inline constexpr CodeSigningStatus kCodeSigningCodeNotFound = -67068;
inline constexpr CodeSigningStatus kCodeSigningRequirementFailed = -67050;
// Validity flags: every architecture, strict.
inline constexpr std::uint32_t kCodeSigningCheckAllArchitectures = 1;
inline constexpr std::uint32_t kCodeSigningStrictValidate = 16;

struct CodeSignatureManifest {
    std::string identifier = {};
    std::optional<std::string> teamIdentifier = std::nullopt;
    std::int64_t platformIdentifier = 0;
    std::string anchor = "developer";
    std::optional<CodeSigningStatus> forcedStatus = std::nullopt;
    // Bundle-relative paths, sealed with the SHA-256 of their current contents.
    std::vector<std::string> sealedFiles = {};
};

// Signs the bundle at `bundlePath`; false when a sealed file cannot be read or the manifest not written.
bool writeCodeSignatureManifest(const std::filesystem::path& bundlePath, const CodeSignatureManifest& manifest);

// The SHA-256 of a file's contents in lower-case hex; nothing when it cannot be read.
std::optional<std::string> fileSHA256(const std::filesystem::path& path);

class ManifestCodeSigning final : public CodeSigning {
public:
    explicit ManifestCodeSigning(std::chrono::milliseconds readDeadline = kOutsideReadDeadline);

    StaticCodeCreation createStaticCode(const std::string& path, std::uint32_t flags) const override;
    CodeSigningStatus checkValidity(const StaticCode& code, std::uint32_t flags,
                                    const std::optional<std::string>& requirement) const override;
    SigningInformationResult signingInformation(const StaticCode& code, std::uint32_t flags) const override;

private:
    std::chrono::milliseconds readDeadline_;
};

} // namespace zelmar::platform::linux_host
