#pragma once

// ApplicationIconRequest, ApplicationIconCacheIdentity and ProvidedApplicationIcon: the key under
// which an application's icon is asked for, how widely a provided icon may be shared, and what a
// special application icon provider answers. Plain values.
//
// - Requests are equal and hash equally when all four fields are (absent only equals absent; URLs
//   compare as URLs, without standardization).
// - An identity serves a request (`matches`) by standardized paths: `application` every request
//   whose bundle path is its own, `executable` every request whose executable path is, `process`
//   every request carrying both its process identifier and its launch ordinal. A request lacking
//   the field a case looks at is never served by it.
// - `customApplicationKey` is the text key an icon provided under an identity is cached under:
//   "#customApplication:application:" or "#customApplication:executable:" and the standardized
//   path, or "#customApplication:process:" with the process identifier, ":" and the ordinal.

#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

struct ApplicationIconRequest {
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;
    std::optional<std::int32_t> processIdentifier;
    std::optional<std::uint64_t> launchOrdinal;

    bool operator==(const ApplicationIconRequest&) const = default;
    std::size_t hash() const;
};

class ApplicationIconCacheIdentity {
public:
    struct Application {
        Url url;
        bool operator==(const Application&) const = default;
    };
    struct Process {
        std::int32_t processIdentifier = 0;
        std::uint64_t launchOrdinal = 0;
        bool operator==(const Process&) const = default;
    };
    struct Executable {
        Url url;
        bool operator==(const Executable&) const = default;
    };
    using Value = std::variant<Application, Process, Executable>;

    static ApplicationIconCacheIdentity application(Url url) { return {Application{std::move(url)}}; }
    static ApplicationIconCacheIdentity process(std::int32_t processIdentifier, std::uint64_t launchOrdinal) {
        return {Process{processIdentifier, launchOrdinal}};
    }
    static ApplicationIconCacheIdentity executable(Url url) { return {Executable{std::move(url)}}; }

    const Value& value() const { return value_; }
    bool matches(const ApplicationIconRequest& request) const;
    std::string customApplicationKey() const;
    std::size_t hash() const;
    bool operator==(const ApplicationIconCacheIdentity&) const = default;

private:
    ApplicationIconCacheIdentity(Value value) : value_(std::move(value)) {}

    Value value_;
};

struct ProvidedApplicationIcon {
    Image image;
    ApplicationIconCacheIdentity cacheIdentity;
};

} // namespace zelmar

template <> struct std::hash<zelmar::ApplicationIconRequest> {
    std::size_t operator()(const zelmar::ApplicationIconRequest& request) const noexcept { return request.hash(); }
};
template <> struct std::hash<zelmar::ApplicationIconCacheIdentity> {
    std::size_t operator()(const zelmar::ApplicationIconCacheIdentity& identity) const noexcept {
        return identity.hash();
    }
};
