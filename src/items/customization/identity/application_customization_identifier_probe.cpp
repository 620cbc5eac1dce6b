#include "items/customization/identity/application_customization_identifier_probe.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "platform/files/bundles.h"
#include "platform/host.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace zelmar {

namespace {

using Evidence = ApplicationCustomizationIdentityEvidence;
using platform::CodeSigningStatus;

constexpr std::array<CodeSigningStatus, 27> kDefinitiveSigningFailures{
    -67062, -67061, -67059, -67058, -67057, -67056, -67055, -67054, -67053, -67052, -67049, -67034, -67030, -67029,
    -67028, -67023, -67022, -67021, -67015, -67011, -67010, -67003, -66999, -66998, -66997, -66994, -66993};

const std::string* nonEmptyText(const PlistDictionary& dictionary, std::string_view key) {
    const PlistValue* value = dictionary.find(key);
    const std::string* text = value ? value->asString() : nullptr;
    return text && !text->empty() ? text : nullptr;
}

std::optional<ApplicationCustomizationIdentifier> identifierOf(const Evidence& evidence, const std::string& path) {
    if (const auto& bundle = evidence.bundleIdentifierInspection.value()) {
        return *bundle;
    }
    if (const auto& signing = evidence.signingIdentityInspection.value()) {
        return ApplicationCustomizationIdentifier::signedCode(signing->teamIdentifier, signing->signingIdentifier);
    }
    if (const auto& file = evidence.fileIdentityInspection.value()) {
        return ApplicationCustomizationIdentifier::document(file->volumeUUID, file->documentIdentifier);
    }
    if (!path.empty()) {
        return ApplicationCustomizationIdentifier::filePath(path);
    }
    return std::nullopt;
}

bool shouldInspectSignature(ApplicationIdentityExaminer::SigningInspectionPolicy policy,
                            const Evidence::BundleIdentifierInspection& bundle) {
    switch (policy) {
    case ApplicationIdentityExaminer::SigningInspectionPolicy::never:
        return false;
    case ApplicationIdentityExaminer::SigningInspectionPolicy::whenBundleIdentifierMissing:
        return !bundle.isIdentified();
    case ApplicationIdentityExaminer::SigningInspectionPolicy::always:
        return true;
    }
    return false;
}

} // namespace

ApplicationIdentityExaminer::ApplicationIdentityExaminer(std::shared_ptr<const platform::FileSystem> fileSystem,
                                                         std::shared_ptr<const platform::Volumes> volumes,
                                                         std::shared_ptr<const platform::CodeSigning> codeSigning)
    : fileSystem_(std::move(fileSystem)), volumes_(std::move(volumes)), codeSigning_(std::move(codeSigning)) {}

Evidence ApplicationIdentityExaminer::collectEvidence(const Url& bundleURL, SigningInspectionPolicy policy) const {
    Evidence evidence;
    evidence.bundleIdentifierInspection = inspectBundleIdentifier(bundleURL);
    evidence.fileIdentityInspection = inspectFileIdentity(bundleURL);
    if (shouldInspectSignature(policy, evidence.bundleIdentifierInspection)) {
        evidence.signingIdentityInspection = inspectSigningIdentity(bundleURL);
    }
    const std::string standardized = bundleURL.standardized().path();
    const std::string path = standardized.empty() ? standardized : fileSystem_->resolvingSymlinks(standardized);
    evidence.identifier = identifierOf(evidence, path);
    return evidence;
}

Evidence::BundleIdentifierInspection ApplicationIdentityExaminer::inspectBundleIdentifier(const Url& bundleURL) const {
    const std::string infoPath = platform::infoPlistPath(bundleURL);
    const Expected<Bytes, Error> data = platform::readInfoPlistData(*fileSystem_, bundleURL);
    if (!data) {
        if (!isFileNotFoundError(data.error())) {
            Loggers::items.error("Could not read application information property list at %{public}s: %{public}@",
                                 infoPath, data.error());
        }
        return isFileNotFoundError(data.error()) ? Evidence::BundleIdentifierInspection::absent()
                                                 : Evidence::BundleIdentifierInspection::indeterminate();
    }
    const Expected<PlistValue, Error> info = readPlist(*data);
    if (!info) {
        Loggers::items.error("Could not decode application information property list at %{public}s: %{public}@",
                             infoPath, info.error());
        return Evidence::BundleIdentifierInspection::indeterminate();
    }
    const PlistDictionary* dictionary = info->asDictionary();
    if (!dictionary) {
        Loggers::items.error("Application information property list is not a dictionary at %{public}s", infoPath);
        return Evidence::BundleIdentifierInspection::indeterminate();
    }
    const PlistValue* value = dictionary->find("CFBundleIdentifier");
    const std::string* text = value ? value->asString() : nullptr;
    std::optional<ApplicationCustomizationIdentifier> identifier =
        text ? ApplicationCustomizationIdentifier::normalizedBundleIdentifier(*text) : std::nullopt;
    return identifier ? Evidence::BundleIdentifierInspection::identified(*std::move(identifier))
                      : Evidence::BundleIdentifierInspection::absent();
}

Evidence::FileIdentityInspection ApplicationIdentityExaminer::inspectFileIdentity(const Url& bundleURL) const {
    const std::string path = bundleURL.path();
    const Expected<platform::FileStatus, Error> status = fileSystem_->stat(path, platform::StatLinks::follow);
    if (!status) {
        Loggers::items.error("Could not read persistent application file identity for %{public}s: %{public}@", path,
                             status.error());
        return Evidence::FileIdentityInspection::indeterminate();
    }
    // The identity is the link target's, so its volume is the target's too.
    const std::optional<Url> volume = volumes_->mountPoint(fileSystem_->resolvingSymlinks(path));
    if (!volume) {
        return Evidence::FileIdentityInspection::absent();
    }
    const Expected<platform::VolumeInfo, Error> info = volumes_->inspect(*volume);
    if (!info) {
        Loggers::items.error("Could not read persistent application file identity for %{public}s: %{public}@", path,
                             info.error());
        return Evidence::FileIdentityInspection::indeterminate();
    }
    if (!info->uuid || info->uuid->empty()) {
        return Evidence::FileIdentityInspection::absent();
    }
    // The inode is the document identifier here: it survives renames and moves within the volume.
    return Evidence::FileIdentityInspection::identified(
        ApplicationCustomizationFileIdentity{*info->uuid, static_cast<std::int64_t>(status->inode)});
}

Evidence::SigningIdentityInspection ApplicationIdentityExaminer::inspectSigningIdentity(const Url& bundleURL) const {
    const std::string path = bundleURL.path();
    const platform::StaticCodeCreation creation = codeSigning_->createStaticCode(path, 0);
    if (creation.status != 0 || !creation.code) {
        Loggers::items.error("Could not create a static code object for application %{public}s: OSStatus %{public}d",
                             path, creation.status);
        return isDefinitiveSigningFailure(creation.status) ? Evidence::SigningIdentityInspection::absent()
                                                           : Evidence::SigningIdentityInspection::indeterminate();
    }
    const CodeSigningStatus validity = codeSigning_->checkValidity(*creation.code, 0, std::nullopt);
    if (isDefinitiveSigningFailure(validity)) {
        if (validity != platform::kCodeSigningUnsigned) {
            Loggers::items.error("Application code at %{public}s has no valid signing identity: OSStatus %{public}d",
                                 path, validity);
        }
        return Evidence::SigningIdentityInspection::absent();
    }
    if (validity != 0) {
        Loggers::items.error("Could not validate application code at %{public}s: OSStatus %{public}d", path, validity);
        return Evidence::SigningIdentityInspection::indeterminate();
    }
    const platform::SigningInformationResult information =
        codeSigning_->signingInformation(*creation.code, platform::kCodeSigningInformationSigning);
    if (information.status != 0) {
        Loggers::items.error("Could not read application signing information at %{public}s: OSStatus %{public}d", path,
                             information.status);
        return Evidence::SigningIdentityInspection::indeterminate();
    }
    const PlistDictionary* dictionary = information.information ? information.information->asDictionary() : nullptr;
    const std::string* team =
        dictionary ? nonEmptyText(*dictionary, platform::kSigningInformationTeamIdentifier) : nullptr;
    const std::string* signing =
        dictionary ? nonEmptyText(*dictionary, platform::kSigningInformationIdentifier) : nullptr;
    if (!team || !signing) {
        return Evidence::SigningIdentityInspection::absent();
    }
    return Evidence::SigningIdentityInspection::identified(ApplicationCustomizationSigningIdentity{*team, *signing});
}

bool ApplicationIdentityExaminer::isFileNotFoundError(const Error& error) {
    const auto noSuchFile = [](const Error& candidate) {
        return candidate.is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile) ||
               candidate.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile) || candidate.is(ErrorDomain::posix, ENOENT);
    };
    return noSuchFile(error) || (!error.underlying.empty() && error.underlying.front().is(ErrorDomain::posix, ENOENT));
}

bool ApplicationIdentityExaminer::isDefinitiveSigningFailure(CodeSigningStatus status) {
    return std::find(kDefinitiveSigningFailures.begin(), kDefinitiveSigningFailures.end(), status) !=
           kDefinitiveSigningFailures.end();
}

ApplicationCustomizationIdentifierProbe
ApplicationCustomizationIdentifierProbe::live(std::shared_ptr<const ApplicationIdentityExaminer> examiner) {
    using Policy = ApplicationIdentityExaminer::SigningInspectionPolicy;
    const auto operation = [&examiner](Policy policy) -> Operation {
        return [examiner, policy](const Url& url) { return std::optional(examiner->collectEvidence(url, policy)); };
    };
    return {operation(Policy::never), operation(Policy::whenBundleIdentifierMissing), operation(Policy::always)};
}

ApplicationCustomizationIdentifierProbe ApplicationCustomizationIdentifierProbe::live(const platform::Host& host) {
    return live(std::make_shared<const ApplicationIdentityExaminer>(host.fileSystem, host.volumes, host.codeSigning));
}

} // namespace zelmar
