#pragma once

// Loading an application's Dock-tile plug-in into the worker. The application's signature is
// checked before its plug-in is searched for, and the plug-in's before any of its code is loaded.
// Unsigned code is accepted: the worker's confinement, not the signature, is what limits a plug-in.
// Signed code must pass the strict check; an untrusted anchor passes only for system code (a bundle
// beneath the system's folder, `systemPath("/System")`, that this process cannot write, with a
// non-zero platform identifier and an identifier in "com.apple.").
//
// A loaded plug-in stays loaded for the life of the process: its code may still run on threads of
// its own.

#include "docktile/shared/dock_tile_failure.h"
#include "docktile/shared/dock_tile_plug_in_abi.h"

#include "platform/apps/code_signing.h"
#include "platform/system/system_info.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <string>

namespace zelmar {

Expected<void, DockTileFailure> validateCodeSignature(const platform::CodeSigning& codeSigning,
                                                      const platform::SystemInfo& system, const std::string& path);
bool isTrustedPlatformCode(const platform::CodeSigning& codeSigning, const platform::SystemInfo& system,
                           const platform::StaticCode& code, const std::string& path);

struct LoadedDockTilePlugIn {
    std::string bundlePath;
    const ZelmarDockTilePlugIn* plugIn = nullptr;
};

// `program` names the failures' domain.
Expected<LoadedDockTilePlugIn, Error> loadDockTilePlugIn(const platform::CodeSigning& codeSigning,
                                                         const platform::SystemInfo& system,
                                                         const std::string& applicationPath, std::string_view program);

} // namespace zelmar
