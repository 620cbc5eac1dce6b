#pragma once

// The real Dock-tile service and worker installed where a test's client finds them, and
// applications that declare the fixture plug-in. The service's client requirement designates this
// test program by the digest of its executable, so that the test itself passes the service's peer
// check; a test may give another requirement to see a client refused.

#include "platform/linux/apps/manifest_code_signing.h"

#include "foundation/plist/property_list.h"
#include "support/test_paths.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zelmar::test_support {

inline std::string ownExecutableRequirement() {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    return "cdhash H\"" + platform::linux_host::fileSHA256(executable).value_or("") + "\"";
}

// Installs the service as <servicesFolder>/ZelmarDockTileService.xpc for `mainBundleIdentifier`.
inline void installDockTileService(const std::filesystem::path& servicesFolder, const std::string& mainBundleIdentifier,
                                   const std::optional<std::string>& requirement = std::nullopt) {
    namespace fs = std::filesystem;
    const fs::path contents = servicesFolder / "ZelmarDockTileService.xpc" / "Contents";
    fs::create_directories(contents / "MacOS");
    for (const char* program :
         {zelmar::test_paths::dockTileServiceExecutable(), zelmar::test_paths::dockTileWorkerExecutable()}) {
        std::error_code linked;
        fs::create_hard_link(program, contents / "MacOS" / fs::path(program).filename(), linked);
        if (linked) {
            fs::copy_file(program, contents / "MacOS" / fs::path(program).filename());
        }
    }
    (void)writePlistFile(
        contents / "Info.plist",
        PlistValue::dictionary({{"CFBundleIdentifier", mainBundleIdentifier + ".ZelmarDockTileService"},
                                {"CFBundleExecutable", "ZelmarDockTileService"},
                                {"ZelmarDockTileClientRequirement", requirement.value_or(ownExecutableRequirement())}}),
        PlistFormat::xml);
}

struct DockTileFixtureApplication {
    std::filesystem::path bundle;
    std::filesystem::path plugIn;
    std::filesystem::path plugInExecutable;
};

// <folder>/<name>.app declaring Contents/PlugIns/Tile.docktileplugin, whose executable is the
// fixture plug-in; the plug-in is signed with its executable sealed unless `sign` is false.
inline DockTileFixtureApplication makeDockTileFixtureApplication(const std::filesystem::path& folder,
                                                                 const std::string& name, bool sign = true) {
    namespace fs = std::filesystem;
    DockTileFixtureApplication application;
    application.bundle = folder / (name + ".app");
    application.plugIn = application.bundle / "Contents" / "PlugIns" / "Tile.docktileplugin";
    application.plugInExecutable = application.plugIn / "Contents" / "MacOS" / "Tile";
    fs::create_directories(application.plugInExecutable.parent_path());
    (void)writePlistFile(application.bundle / "Contents" / "Info.plist",
                         PlistValue::dictionary({{"CFBundleIdentifier", "co.example.tiles." + name},
                                                 {"CFBundleName", name},
                                                 {"NSDockTilePlugIn", "Tile.docktileplugin"}}),
                         PlistFormat::xml);
    (void)writePlistFile(application.plugIn / "Contents" / "Info.plist",
                         PlistValue::dictionary({{"CFBundleIdentifier", "co.example.tiles." + name + ".tile"},
                                                 {"CFBundleExecutable", "Tile"}}),
                         PlistFormat::xml);
    fs::copy_file(zelmar::test_paths::dockTileFixturePlugIn(), application.plugInExecutable);
    if (sign) {
        platform::linux_host::writeCodeSignatureManifest(application.plugIn,
                                                         {.identifier = "co.example.tiles." + name + ".tile",
                                                          .teamIdentifier = std::nullopt,
                                                          .platformIdentifier = 0,
                                                          .anchor = "adhoc",
                                                          .forcedStatus = std::nullopt,
                                                          .sealedFiles = {"Contents/MacOS/Tile"}});
    }
    return application;
}

} // namespace zelmar::test_support
