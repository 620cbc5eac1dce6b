// What the Dock-tile worker reads from outside: its access handshake and the read token it carries,
// the application's and the plug-in's Info.plist, and the plug-in's code-signature manifest.
// Besides "never crash", it checks that:
// - a handshake that reads gives a token of 1 to 4,096 bytes of UTF-8 without NUL, and the input
//   begins with that token's encoding; the token is then checked as the worker checks it;
// - a token that verifies grants the path it ends with, behind the token prefix and a MAC, and the
//   sandbox shim consumes exactly the tokens that verify;
// - a located plug-in is a folder inside its application bundle, never the one a link in its
//   PlugIns folder leads out to, and a plug-in's executable is a regular file named in its
//   Contents/MacOS folder;
// - code whose signature is valid under strict validation is valid without it; code that meets
//   an identifier requirement is valid, and code that meets its executable's digest is valid or
//   unsigned, never broken or untrusted.
//
// The first byte picks the reader; each reads the rest. The files live in a scratch folder of this
// process, which also holds a fixed token key, so that the seeds' tokens are genuine.

#include "fuzz_support.h"

#include "docktile/shared/dock_tile_access_handshake.h"
#include "docktile/shared/dock_tile_plug_in_locator.h"
#include "docktile/shared/dock_tile_sandbox.h"
#include "foundation/logging/log_sink.h"
#include "platform/linux/apps/manifest_code_signing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace zelmar;
using fuzz::require;
namespace fs = std::filesystem;

// The key the seeds' tokens were made with.
constexpr std::string_view kTokenKey = "zelmar-docktile-worker-fuzz-key!";

const fs::path& scratch() {
    static const fs::path folder = [] {
        char name[] = "/tmp/zelmar-docktile-worker-fuzz.XXXXXX";
        static const fs::path made = ::mkdtemp(name);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        const int key = ::open((made / "key").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        require(key >= 0 && ::write(key, kTokenKey.data(), kTokenKey.size()) == static_cast<ssize_t>(kTokenKey.size()));
        ::close(key);
        ::setenv(kSandboxKeyEnvironment, (made / "key").c_str(), 1);
        for (const char* bundle : {"Tile.app/Contents/PlugIns/Tile.docktileplugin", "Tile.app/Contents/Resources",
                                   "Plug.docktileplugin/Contents/MacOS", "Signed.app/Contents/MacOS",
                                   "Signed.app/Contents/_CodeSignature"}) {
            fs::create_directories(made / bundle);
        }
        // A plug-in name that leads out of the bundle once its link is resolved.
        fs::create_directory_symlink(made / "Plug.docktileplugin",
                                     made / "Tile.app/Contents/PlugIns/Out.docktileplugin");
        std::ofstream(made / "Plug.docktileplugin/Contents/MacOS/Tile") << "plug-in";
        std::ofstream(made / "Signed.app/Contents/MacOS/Tile") << "program";
        std::ofstream(made / "Signed.app/Contents/Info.plist")
            << "<plist><dict><key>CFBundleExecutable</key><string>Tile</string></dict></plist>";
        return made;
    }();
    return folder;
}

void write(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void checkToken(std::string_view token) {
    scratch();
    const std::optional<std::string> path = verifiedSandboxGrant(token);
    if (path) {
        require(token.starts_with("zelmar-read;") && token.ends_with(";" + *path) &&
                token.size() == std::string_view("zelmar-read;").size() + 64 + 1 + path->size());
    }
    // The worker hands the shim a token without NUL (the handshake refuses one) as a C string, and
    // then trusts only the grant it verifies: the two must agree.
    if (token.find('\0') == std::string_view::npos) {
        const Expected<void*, DockTileFailure> consume = resolveSandboxFunction("sandbox_extension_consume");
        require(consume.has_value());
        const std::string text(token);
        require((reinterpret_cast<SandboxExtensionConsume>(*consume)(text.c_str()) >= 0) == path.has_value());
    }
}

void readHandshake(std::span<const std::uint8_t> input) {
    const int memory = ::memfd_create("handshake", MFD_CLOEXEC);
    require(memory >= 0 && ::write(memory, input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
            ::lseek(memory, 0, SEEK_SET) == 0);
    const Expected<std::string, DockTileFailure> token = DockTileAccessHandshake::read(memory);
    ::close(memory);
    if (!token) {
        require(!token.error().description.empty());
        return;
    }
    require(!token->empty() && token->size() <= DockTileAccessHandshake::kMaximumTokenLength &&
            token->find('\0') == std::string::npos);
    const Bytes encoded = DockTileAccessHandshake::encode(*token);
    require(input.size() >= encoded.size() && std::equal(encoded.begin(), encoded.end(), input.begin()));
    checkToken(*token);
}

void readToken(std::span<const std::uint8_t> input) {
    checkToken(fuzz::text(input));
}

void locatePlugIn(std::span<const std::uint8_t> input) {
    const fs::path application = scratch() / "Tile.app";
    write(application / "Contents" / "Info.plist", input);
    if (const std::optional<Url> located = locateDockTilePlugIn(Url::fileURL(application.string()))) {
        require(located->path().starts_with(application.string() + "/") && fs::is_directory(located->path()));
    }
}

void findPlugInExecutable(std::span<const std::uint8_t> input) {
    const fs::path plugIn = scratch() / "Plug.docktileplugin";
    write(plugIn / "Contents" / "Info.plist", input);
    if (const std::optional<std::string> executable = dockTilePlugInExecutable(plugIn.string())) {
        const fs::path path(*executable);
        require(path.parent_path() == plugIn / "Contents" / "MacOS" && fs::is_regular_file(path));
    }
}

void checkSignature(std::span<const std::uint8_t> input) {
    const fs::path bundle = scratch() / "Signed.app";
    write(bundle / "Contents" / "_CodeSignature" / "standin.json", input);
    const platform::linux_host::ManifestCodeSigning signing;
    const platform::StaticCodeCreation code = signing.createStaticCode(bundle.string(), 0);
    if (code.status != 0 || !code.code) {
        return;
    }
    const platform::CodeSigningStatus strict = signing.checkValidity(
        *code.code,
        platform::linux_host::kCodeSigningCheckAllArchitectures | platform::linux_host::kCodeSigningStrictValidate,
        std::nullopt);
    const platform::CodeSigningStatus plain = signing.checkValidity(*code.code, 0, std::nullopt);
    require(strict != 0 || plain == 0);
    // The identifier the seeds sign with holds for valid code only; the executable's own digest
    // names that file, signed or not, but never admits a broken or untrusted signature.
    if (signing.checkValidity(*code.code, 0, std::string("identifier \"co.example.tile\"")) == 0) {
        require(plain == 0);
    }
    static const std::string digest =
        "cdhash H\"" + platform::linux_host::fileSHA256(bundle / "Contents" / "MacOS" / "Tile").value_or("") + "\"";
    if (signing.checkValidity(*code.code, 0, digest) == 0) {
        require(plain == 0 || plain == platform::kCodeSigningUnsigned);
    }
    (void)signing.signingInformation(*code.code, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::dispatch(data, size, {readHandshake, readToken, locatePlugIn, findPlugInExecutable, checkSignature});
}
