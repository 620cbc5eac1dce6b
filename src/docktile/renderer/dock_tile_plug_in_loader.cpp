/*
 * Takes an application path to a plug-in's function table in stages, each of which returns its
 * failure before the next begins: validate the application, locate the plug-in bundle and its
 * executable, validate that bundle, load the library, then check the table it returns. The
 * signature check accepts a valid or unsigned bundle directly and asks the platform-code test only
 * about an untrusted anchor.
 */
#include "docktile/renderer/dock_tile_plug_in_loader.h"

#include "docktile/shared/dock_tile_plug_in_locator.h"

#include "platform/linux/apps/manifest_code_signing.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace zelmar {

namespace {

namespace fs = std::filesystem;

// Strips repeated slashes but leaves the root alone: "/Apps/A.app//" becomes "/Apps/A.app", and
// "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

bool isTrustedPlatformCode(const platform::CodeSigning& codeSigning, const platform::SystemInfo& system,
                           const platform::StaticCode& code, const std::string& path) {
    const fs::path systemFolder = system.systemPath("/System");
    if (systemFolder.empty()) {
        return false;
    }
    const std::string resolved = resolvedStandardizedPath(path);
    // Both sides are resolved first, so a symbolic link beneath the system folder that leads
    // elsewhere does not count. The added slash keeps a sibling such as "/SystemData" from
    // matching "/System".
    if (!resolved.starts_with(resolvedStandardizedPath(systemFolder.string()) + "/") ||
        ::access(resolved.c_str(), W_OK) == 0) {
        return false;
    }
    const platform::SigningInformationResult information = codeSigning.signingInformation(code, 0);
    // The pointer stays null unless the query succeeded and returned a dictionary, which is also
    // what makes the second lookup below valid to perform.
    const PlistValue* platformIdentifier =
        information.status == 0 && information.information && information.information->isDictionary()
            ? information.information->find(platform::kSigningInformationPlatformIdentifier)
            : nullptr;
    const PlistValue* identifier =
        platformIdentifier ? information.information->find(platform::kSigningInformationIdentifier) : nullptr;
    // A missing entry or one of the wrong type is an inspection failure and is logged; well-formed
    // values that do not qualify return false below without a log line.
    if (!platformIdentifier || !platformIdentifier->asInt64() || !identifier || !identifier->asString()) {
        Loggers::dockTile.error("Could not inspect platform signature at %{public}s: %{public}d", resolved,
                                static_cast<int>(information.status));
        return false;
    }
    return *platformIdentifier->asInt64() != 0 && identifier->asString()->starts_with("com.apple.");
}

Expected<void, DockTileFailure> validateCodeSignature(const platform::CodeSigning& codeSigning,
                                                      const platform::SystemInfo& system, const std::string& url) {
    const std::string path = withoutTrailingSlash(url);
    const platform::StaticCodeCreation creation = codeSigning.createStaticCode(path, 0);
    if (creation.status != 0 || !creation.code) {
        return unexpected(
            DockTileFailure{"Could not inspect code at " + path + ": " + std::to_string(creation.status)});
    }
    const platform::CodeSigningStatus status = codeSigning.checkValidity(
        *creation.code,
        platform::linux_host::kCodeSigningCheckAllArchitectures | platform::linux_host::kCodeSigningStrictValidate,
        std::nullopt);
    // Only these two results pass without further checks. A signed bundle that was altered has
    // some other status and falls through to the failure.
    if (status == 0 || status == platform::kCodeSigningUnsigned) {
        return {};
    }
    // The platform test replaces only the missing trust in the anchor; any other failing status is
    // refused wherever the bundle lies.
    if (status == platform::kCodeSigningUntrusted && isTrustedPlatformCode(codeSigning, system, *creation.code, path)) {
        return {};
    }
    return unexpected(DockTileFailure{"Code signature validation failed at " + path + ": " + std::to_string(status)});
}

Expected<LoadedDockTilePlugIn, Error> loadDockTilePlugIn(const platform::CodeSigning& codeSigning,
                                                         const platform::SystemInfo& system,
                                                         const std::string& applicationPath, std::string_view program) {
    const auto failure = [program](std::string text) {
        return unexpected(DockTileFailure{std::move(text)}.asError(program));
    };
    const std::string application = withoutTrailingSlash(applicationPath);
    if (auto valid = validateCodeSignature(codeSigning, system, application); !valid) {
        return unexpected(valid.error().asError(program));
    }
    const std::optional<Url> located = locateDockTilePlugIn(Url::fileURL(application, DirectoryHint::isDirectory));
    // Shared by two cases: no plug-in was located, or the located bundle has no usable executable.
    const std::string notContained = "No contained Dock tile plug-in in " + application;
    if (!located) {
        return failure(notContained);
    }
    const std::string bundlePath = withoutTrailingSlash(located->path());
    const std::optional<std::string> executable = dockTilePlugInExecutable(bundlePath);
    if (!executable) {
        return failure(notContained);
    }
    // The application's result does not stand in for the plug-in's: the bundle is validated by
    // itself, and before `dlopen`, which already runs the library's initializers.
    if (auto valid = validateCodeSignature(codeSigning, system, bundlePath); !valid) {
        return unexpected(valid.error().asError(program));
    }
    Loggers::dockTile.debug("Dock tile bundle validation completed");
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not at a
    // later call. RTLD_LOCAL keeps the plug-in's symbols from resolving references in libraries
    // loaded afterwards.
    void* library = ::dlopen(executable->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // `dlerror` clears the message as it returns it and may return null, so it is called once
        // and the result is tested before use.
        const char* reason = ::dlerror();
        return unexpected(Error::cocoa(CocoaError::executableNotLoadable,
                                       "The bundle “" + fs::path(bundlePath).filename().string() +
                                           "” couldn’t be loaded. " + (reason ? reason : ""),
                                       bundlePath));
    }
    const auto create = reinterpret_cast<ZelmarDockTilePlugInCreate>(::dlsym(library, ZELMAR_DOCK_TILE_PLUG_IN_ENTRY));
    const ZelmarDockTilePlugIn* plugIn = create ? create(ZELMAR_DOCK_TILE_PLUG_IN_ABI) : nullptr;
    // The order matters: the ABI number is compared before `setDockTile` is read, since a table of
    // another ABI may be laid out differently. A missing entry symbol leaves `plugIn` null and
    // ends in the same failure.
    if (!plugIn || plugIn->abi != ZELMAR_DOCK_TILE_PLUG_IN_ABI || !plugIn->setDockTile) {
        return failure("Invalid Dock tile principal class at " + bundlePath);
    }
    // The table is the plug-in's own memory, valid because the library is never closed.
    return LoadedDockTilePlugIn{bundlePath, plugIn};
}

} // namespace zelmar
