// An application bundle from outside, as the readers of bundles see it: its Info.plist, its
// localized InfoPlist.strings files, its icon file and what code signing says of it. The input is
// the bundle's files as parts (fuzz_files.h) named by their path inside "/Applications/Fuzz.app";
// a part named "codesign" is the signing information a valid signature would give.
//
// Besides "never crash", it checks that:
// - every reader asks only for paths inside the bundle, whatever names its files give;
// - a bundle's localized and display names are non-empty UTF-8;
// - the identity probe always names an identifier (the path at the least), and one read twice
//   is the same;
// - an application's icon, when there is one, is an image.

#include "fuzz_files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/utf.h"
#include "icons/cache/native/workspace_icons.h"
#include "items/customization/identity/application_customization_identifier_probe.h"
#include "platform/apps/code_signing.h"
#include "platform/files/alias_files.h"
#include "platform/linux/linux_file_metadata.h"

namespace {

using namespace zelmar;
using fuzz::require;

constexpr std::string_view kBundlePath = "/Applications/Fuzz.app";

class NoAliases final : public platform::AliasFiles {
public:
    Expected<bool, Error> isAliasFile(const Url&) const override { return false; }
    Expected<Url, Error> resolve(const Url& url, std::uint64_t) const override { return url; }
    Expected<Bytes, Error> bookmarkData(const Url&) const override { return unexpected(platform::posixError(ENOENT)); }
    Expected<void, Error> createAliasFile(const Url&, std::span<const std::uint8_t>) override {
        return unexpected(platform::posixError(EROFS));
    }
};

// Valid and answering the given information when there is one; unsigned otherwise.
class GivenSignature final : public platform::CodeSigning {
public:
    explicit GivenSignature(std::optional<PlistValue> information) : information_(std::move(information)) {}

    platform::StaticCodeCreation createStaticCode(const std::string& path, std::uint32_t) const override {
        return {0, platform::StaticCode{path}};
    }
    platform::CodeSigningStatus checkValidity(const platform::StaticCode&, std::uint32_t,
                                              const std::optional<std::string>&) const override {
        return information_ ? 0 : platform::kCodeSigningUnsigned;
    }
    platform::SigningInformationResult signingInformation(const platform::StaticCode&, std::uint32_t) const override {
        return {0, information_};
    }

private:
    std::optional<PlistValue> information_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = std::make_shared<fuzz::MemoryFiles>();
    std::optional<PlistValue> signing;
    for (const fuzz::Part& part : fuzz::parts(std::span(data, size))) {
        if (part.name == "codesign") {
            if (Expected<PlistValue, Error> information = readPlist(part.bytes)) {
                signing = *std::move(information);
            }
        } else if (!part.name.empty()) {
            files->add(std::string(kBundlePath) + "/" + part.name, part.bytes);
        }
    }
    const Url bundleURL = Url::fileURL(kBundlePath, DirectoryHint::isDirectory);
    const auto volumes = std::make_shared<fuzz::RootVolume>();

    const platform::linux_host::LinuxFileMetadata metadata(files, volumes, std::make_shared<NoAliases>(),
                                                           {"de_DE", "fr", "pt-BR"});
    for (const std::string& name :
         {metadata.localizedName(std::string(kBundlePath)), metadata.displayName(std::string(kBundlePath))}) {
        require(!name.empty() && isValidUtf8(name));
    }
    (void)metadata.resourceValues(bundleURL);

    const auto bundles = std::make_shared<platform::linux_host::LinuxBundles>(files);
    if (const std::optional<platform::Bundle> bundle = bundles->open(bundleURL)) {
        (void)bundle->identifier();
        (void)bundle->infoBool("LSUIElement");
    }

    const ApplicationIdentityExaminer examiner(files, volumes, std::make_shared<GivenSignature>(signing));
    using Policy = ApplicationIdentityExaminer::SigningInspectionPolicy;
    const auto evidence = examiner.collectEvidence(bundleURL, Policy::always);
    require(evidence.identifier.has_value());
    require(examiner.collectEvidence(bundleURL, Policy::always) == evidence);
    (void)evidence.isConclusive();

    WorkspaceIcons icons(files, bundles, std::make_shared<fuzz::SignatureImageCodec>(),
                         [](const std::string&) { return std::optional<Bytes>(); });
    if (const std::optional<WorkspaceIcon> icon = icons.fileIcon(std::string(kBundlePath), 32)) {
        require(!icon->image.representations().empty());
    }

    require(files->onlyAskedWithin(std::string(kBundlePath)));
    return 0;
}
