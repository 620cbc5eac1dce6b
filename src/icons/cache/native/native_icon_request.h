#pragma once

// What native icon lookups exchange: the request (a file or folder, an application, or a generic
// kind), the prepared result, and the state the provider reports. Plain values.
//
// - Requests are equal and hash equally by case and every payload field (bundle identifiers as
//   exact text; an absent access URL equals only an absent one).
// - A result's `renderingKey` names its artwork: "#nativeIcon:" and a UUID. Results prepared from
//   the same shared artwork at the same size share one key, so that their renderings are shared.

#include "icons/sources/applications/application_icon_request.h"
#include "model/customization/squircle_jailbreak_candidate.h"

#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

enum class NativeGenericIconKind { document, application };

class NativeIconRequest {
public:
    struct File {
        Url url;
        std::optional<Url> resourceAccessURL;
        bool operator==(const File&) const = default;
    };
    struct Application {
        std::optional<std::string> bundleIdentifier;
        ApplicationIconRequest request;
        bool operator==(const Application&) const = default;
    };
    struct Generic {
        NativeGenericIconKind kind = NativeGenericIconKind::document;
        bool operator==(const Generic&) const = default;
    };
    using Value = std::variant<File, Application, Generic>;

    static NativeIconRequest file(Url url, std::optional<Url> resourceAccessURL = std::nullopt) {
        return {File{std::move(url), std::move(resourceAccessURL)}};
    }
    static NativeIconRequest application(std::optional<std::string> bundleIdentifier, ApplicationIconRequest request) {
        return {Application{std::move(bundleIdentifier), std::move(request)}};
    }
    static NativeIconRequest generic(NativeGenericIconKind kind) { return {Generic{kind}}; }

    const Value& value() const { return value_; }
    const File* asFile() const { return std::get_if<File>(&value_); }
    const Application* asApplication() const { return std::get_if<Application>(&value_); }
    const Generic* asGeneric() const { return std::get_if<Generic>(&value_); }

    // For log lines.
    std::string description() const;
    std::size_t hash() const;
    bool operator==(const NativeIconRequest&) const = default;

private:
    NativeIconRequest(Value value) : value_(std::move(value)) {}

    Value value_;
};

// "document" or "application".
std::string_view kindName(NativeGenericIconKind kind);

struct NativeIconResult {
    Image image;
    // The same image as `image` when it was prepared from the largest representation.
    std::optional<Image> preparedLargestImage;
    std::optional<std::int64_t> pixelDimension;
    std::optional<bool> prefersLargestRepresentation;
    std::optional<Url> bundleURL;
    std::optional<SquircleJailbreakCandidate> jailbreakCandidate;
    std::string renderingKey;
};

class NativeIconState {
public:
    enum class Kind { ready, loading, unavailable };

    static NativeIconState ready(NativeIconResult result) { return NativeIconState(std::move(result)); }
    static NativeIconState loading() { return NativeIconState(Kind::loading); }
    static NativeIconState unavailable() { return NativeIconState(Kind::unavailable); }

    Kind kind() const { return kind_; }
    bool isReady() const { return kind_ == Kind::ready; }
    // Only when ready.
    const NativeIconResult& result() const { return *result_; }

private:
    explicit NativeIconState(Kind kind) : kind_(kind) {}
    explicit NativeIconState(NativeIconResult result) : kind_(Kind::ready), result_(std::move(result)) {}

    Kind kind_;
    std::optional<NativeIconResult> result_;
};

} // namespace zelmar

template <> struct std::hash<zelmar::NativeIconRequest> {
    std::size_t operator()(const zelmar::NativeIconRequest& request) const noexcept { return request.hash(); }
};
