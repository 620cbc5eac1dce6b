#pragma once

// CodeSigning: static checks of an application bundle's code signature and the signing
// information it carries, in the shape of the system's static-code calls. Every operation is safe
// from any thread and blocks while it reads the bundle.
//
// - Results are raw code-signing statuses (0 for success), because callers branch on the numbers:
//   kCodeSigningUnsigned for code without a signature, kCodeSigningHashMismatch for a signature
//   that no longer matches the files, kCodeSigningUntrusted for an anchor that is not trusted.
// - `createStaticCode` answers a code object only with status 0; the object is a plain value that
//   holds nothing open, so callers may simply drop it.
// - `signingInformation` answers the loosely typed information dictionary, under the keys below,
//   so a missing or mistyped value stays visible to the caller.

#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform {

using CodeSigningStatus = std::int32_t;

inline constexpr CodeSigningStatus kCodeSigningUnsigned = -67062;
inline constexpr CodeSigningStatus kCodeSigningHashMismatch = -67061;
inline constexpr CodeSigningStatus kCodeSigningUntrusted = -2147409622;

// Flags of `signingInformation`: the signing information proper (team and signing identifiers).
inline constexpr std::uint32_t kCodeSigningInformationSigning = 2;

inline constexpr std::string_view kSigningInformationTeamIdentifier = "teamid";
inline constexpr std::string_view kSigningInformationIdentifier = "identifier";
inline constexpr std::string_view kSigningInformationPlatformIdentifier = "platform-identifier";

struct StaticCode {
    // The file-system path of the bundle the object was made for.
    std::string path;
};

struct StaticCodeCreation {
    CodeSigningStatus status = 0;
    std::optional<StaticCode> code;
};

struct SigningInformationResult {
    CodeSigningStatus status = 0;
    // A dictionary on success; nothing on failure.
    std::optional<PlistValue> information;
};

class CodeSigning {
public:
    virtual ~CodeSigning() = default;

    virtual StaticCodeCreation createStaticCode(const std::string& path, std::uint32_t flags) const = 0;
    // Without a requirement only the signature itself is checked.
    virtual CodeSigningStatus checkValidity(const StaticCode& code, std::uint32_t flags,
                                            const std::optional<std::string>& requirement) const = 0;
    virtual SigningInformationResult signingInformation(const StaticCode& code, std::uint32_t flags) const = 0;
};

} // namespace zelmar::platform
