#pragma once

// ApplicationCustomizationIdentifierProbe: how an application bundle on disk is identified for
// customizations. Each inspection of a bundle reports its bundle identifier (Contents/Info.plist),
// its file identity (volume UUID and document identifier) and its code-signing identity (team and
// signing identifier) as identified, absent or indeterminate, and names the strongest identifier
// found, falling back to the bundle's standardized, link-resolved path.
//
// - Three replaceable operations, which differ only in whether the code signature is inspected:
//   `initialEvidence` never (it is cheap enough for the main thread), `evidence` only when no
//   bundle identifier was identified, `signingEvidence` always. A substituted operation may
//   answer nothing, which callers read as no evidence at all; the live ones always answer.
// - The probe keeps no state and caches nothing: every call reads the disk again, blocks while it
//   does, and may run on any thread and concurrently. Failures never escape: each becomes absent
//   (the identity provably does not exist) or indeterminate (logged on the "items" logger).

#include <functional>
#include <memory>
#include <optional>

#include "foundation/error.h"
#include "foundation/url.h"
#include "model/items/application_customization_identity.h"
#include "platform/apps/code_signing.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

namespace zelmar {

namespace platform {
struct Host;
}

// The live inspections over the platform's files, volumes and code signatures, which must outlive
// every probe made from them.
class ApplicationIdentityExaminer {
public:
    using Evidence = ApplicationCustomizationIdentityEvidence;
    enum class SigningInspectionPolicy { never, whenBundleIdentifierMissing, always };

    ApplicationIdentityExaminer(std::shared_ptr<const platform::FileSystem> fileSystem,
                                std::shared_ptr<const platform::Volumes> volumes,
                                std::shared_ptr<const platform::CodeSigning> codeSigning);

    // The bundle URL is used as given for the three inspections.
    Evidence collectEvidence(const Url& bundleURL, SigningInspectionPolicy policy) const;
    Evidence::BundleIdentifierInspection inspectBundleIdentifier(const Url& bundleURL) const;
    Evidence::FileIdentityInspection inspectFileIdentity(const Url& bundleURL) const;
    Evidence::SigningIdentityInspection inspectSigningIdentity(const Url& bundleURL) const;

    // Cocoa "no such file" (260 or 4), POSIX ENOENT, or one of them as the direct cause.
    static bool isFileNotFoundError(const Error& error);
    // The statuses that prove code has no valid signing identity (unsigned, broken or revoked).
    static bool isDefinitiveSigningFailure(platform::CodeSigningStatus status);

private:
    std::shared_ptr<const platform::FileSystem> fileSystem_;
    std::shared_ptr<const platform::Volumes> volumes_;
    std::shared_ptr<const platform::CodeSigning> codeSigning_;
};

struct ApplicationCustomizationIdentifierProbe {
    using Operation = std::function<std::optional<ApplicationCustomizationIdentityEvidence>(const Url&)>;

    Operation initialEvidence = {};
    Operation evidence = {};
    Operation signingEvidence = {};

    // Reads the bundles on disk through the examiner.
    static ApplicationCustomizationIdentifierProbe live(std::shared_ptr<const ApplicationIdentityExaminer> examiner);
    // Over the host's files, volumes and code signatures.
    static ApplicationCustomizationIdentifierProbe live(const platform::Host& host);
};

} // namespace zelmar
