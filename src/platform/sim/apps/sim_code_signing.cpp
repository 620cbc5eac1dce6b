#include "platform/sim/apps/sim_code_signing.h"

#include "platform/linux/apps/code_signature_manifest.h"

#include "platform/sim/world.h"

#include "foundation/json.h"

#include <filesystem>
#include <fstream>

namespace zelmar::platform::sim {

bool writeCodeSignatureStandIn(const std::string& bundlePath, const CodeSignatureStandIn& signature) {
    PlistDictionary manifest;
    manifest.set("identifier", PlistValue(signature.identifier));
    // Optional fields are left out of the manifest when unset, not written as empty values.
    if (signature.teamIdentifier) {
        manifest.set("teamIdentifier", PlistValue(*signature.teamIdentifier));
    }
    manifest.set("anchor", PlistValue(signature.anchor));
    if (signature.forcedStatus) {
        manifest.set("forcedStatus", PlistValue(static_cast<std::int64_t>(*signature.forcedStatus)));
    }
    // The text is made before the disk is touched, so a failed conversion leaves an earlier
    // manifest intact.
    const Expected<std::string, Error> json = writeJson(PlistValue(std::move(manifest)));
    if (!json) {
        return false;
    }
    const std::filesystem::path path = linux_host::codeSignatureManifestPath(bundlePath);
    std::error_code status;
    std::filesystem::create_directories(path.parent_path(), status);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << *json;
    // Folders that already exist are no error for create_directories, so signing a bundle again
    // replaces its manifest.
    return !status && file.good();
}

std::optional<CodeSigningStatus> SimCodeSigning::injectedStatus(std::string_view operation,
                                                                const std::string& path) const {
    // No rule gives nullopt, while a rule with code 0 gives a status of 0. Callers must test for
    // presence and not for a nonzero value.
    const std::optional<FaultAction> fault = world_.faults().take(operation, path);
    if (!fault) {
        return std::nullopt;
    }
    return static_cast<CodeSigningStatus>(fault->error.code);
}

StaticCodeCreation SimCodeSigning::createStaticCode(const std::string& path, std::uint32_t flags) const {
    StaticCodeCreation creation;
    if (const auto injected = injectedStatus("CodeSigning.createStaticCode", path)) {
        creation.status = *injected;
        // An injected 0 stands for success and so must come with a code object, made from the path
        // without consulting the manifest. A rule with code -67061 gives that status and no code.
        if (creation.status == 0) {
            creation.code = StaticCode{path};
        }
    } else {
        creation = manifests_.createStaticCode(path, flags);
    }
    world_.calls().record("CodeSigning", "createStaticCode", {path, std::to_string(flags)},
                          std::to_string(creation.status));
    return creation;
}

CodeSigningStatus SimCodeSigning::checkValidity(const StaticCode& code, std::uint32_t flags,
                                                const std::optional<std::string>& requirement) const {
    // The argument of value_or is evaluated in either case, so the manifest check runs even when
    // an injected status replaces its result.
    const CodeSigningStatus status = injectedStatus("CodeSigning.checkValidity", code.path)
                                         .value_or(manifests_.checkValidity(code, flags, requirement));
    world_.calls().record("CodeSigning", "checkValidity", {code.path, std::to_string(flags), requirement.value_or("")},
                          std::to_string(status));
    return status;
}

SigningInformationResult SimCodeSigning::signingInformation(const StaticCode& code, std::uint32_t flags) const {
    SigningInformationResult result;
    if (const auto injected = injectedStatus("CodeSigning.signingInformation", code.path)) {
        // Only the status is set; the other fields keep their defaults, even for an injected 0.
        result.status = *injected;
    } else {
        result = manifests_.signingInformation(code, flags);
    }
    world_.calls().record("CodeSigning", "signingInformation", {code.path, std::to_string(flags)},
                          std::to_string(result.status));
    return result;
}

} // namespace zelmar::platform::sim
