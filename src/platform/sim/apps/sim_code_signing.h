#pragma once

// SimCodeSigning: code signatures on the simulated Mac. A bundle is signed when it carries the
// stand-in manifest "Contents/_CodeSignature/standin.json":
//
//     {"identifier": "com.example.mail", "teamIdentifier": "ABCDE12345", "platformIdentifier": 0,
//      "anchor": "developer", "forcedStatus": -67061}
//
// - The checks are the Linux host's (ManifestCodeSigning), over the same manifest: no manifest is
//   kCodeSigningUnsigned; one that cannot be read as a JSON object, or whose sealed files changed,
//   kCodeSigningHashMismatch; an anchor other than "apple", "developer" or "adhoc",
//   kCodeSigningUntrusted; a "forcedStatus" is what the validity check answers. The signing
//   information holds the manifest's identifiers; an ad-hoc signature has no team identifier.
// - Fault rules on "CodeSigning.createStaticCode", "CodeSigning.checkValidity" and
//   "CodeSigning.signingInformation" (argument: the bundle path) replace the answer with the
//   rule's error code as the status. Every call is logged.

#include "platform/apps/code_signing.h"
#include "platform/linux/apps/manifest_code_signing.h"

namespace zelmar::platform::sim {

class World;

struct CodeSignatureStandIn {
    std::string identifier;
    std::optional<std::string> teamIdentifier;
    std::string anchor = "developer";
    std::optional<CodeSigningStatus> forcedStatus;
};

// Signs the bundle at the host path with the stand-in manifest; false when it cannot be written.
bool writeCodeSignatureStandIn(const std::string& bundlePath, const CodeSignatureStandIn& signature);

class SimCodeSigning final : public CodeSigning {
public:
    explicit SimCodeSigning(World& world) : world_(world) {}

    StaticCodeCreation createStaticCode(const std::string& path, std::uint32_t flags) const override;
    CodeSigningStatus checkValidity(const StaticCode& code, std::uint32_t flags,
                                    const std::optional<std::string>& requirement) const override;
    SigningInformationResult signingInformation(const StaticCode& code, std::uint32_t flags) const override;

private:
    std::optional<CodeSigningStatus> injectedStatus(std::string_view operation, const std::string& path) const;

    World& world_;
    // The checks themselves are the host's, over the same manifest.
    linux_host::ManifestCodeSigning manifests_;
};

} // namespace zelmar::platform::sim
