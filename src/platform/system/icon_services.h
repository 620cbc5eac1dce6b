#pragma once

// IconServices: the system's private icon frameworks, reached by name at run time the way the
// Objective-C runtime reaches them: frameworks opened by path, classes looked up by name, objects
// allocated and initialized through selectors, and one asynchronous bitmap request.
//
// - `openFrameworks` opens the given framework paths in order, once per host: the first call
//   answers the paths that did not open (with the loader's error text, empty when it gave none);
//   later calls open nothing and answer nothing. Handles that opened stay open.
// - Lookups never throw. A missing class, method or result is an ordinary answer: the caller logs
//   it and falls back to public artwork.
// - `initialize` answers none when the initializer gives nil or something that is not an object.
// - `requestImage` is getCGImageForImageDescriptor:completion: on a type icon. It cannot be
//   cancelled; its completion runs exactly once, on a thread of the framework's own (never the
//   caller's), with the drawn bitmap or none.
//
// FolderArtworkDrawing: what a type icon is asked to draw, as the simulated frameworks hand it to
// their artwork painter: the type, the configuration's settings (a configuration made from a folder
// URL reads that folder's own label, symbol, emoji and contents) and the descriptor's size.

#include "foundation/image/image.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

inline constexpr std::string_view kIconServicesFrameworkPath =
    "/System/Library/PrivateFrameworks/IconServices.framework/IconServices";
inline constexpr std::string_view kIconFoundationFrameworkPath =
    "/System/Library/PrivateFrameworks/IconFoundation.framework/IconFoundation";

// An object of the private runtime; only its own runtime looks inside.
class PrivateIconObject {
public:
    virtual ~PrivateIconObject() = default;
};
using PrivateIconObjectRef = std::shared_ptr<PrivateIconObject>;

// An argument of a message: nil, a string, a URL, a Boolean, a signed integer, a floating-point
// number or an object.
using PrivateIconArgument =
    std::variant<std::monostate, std::string, Url, bool, std::int64_t, double, PrivateIconObjectRef>;

struct PrivateFrameworkFailure {
    std::string path;
    std::string loaderError;
    bool operator==(const PrivateFrameworkFailure&) const = default;
};

struct FolderArtworkDrawing {
    std::string typeIdentifier;
    // Set for a configuration made with "initWithURL:".
    std::optional<Url> folderURL;
    std::optional<std::string> symbolName;
    std::optional<std::string> emoji;
    std::optional<bool> folderEmpty;
    std::optional<std::int64_t> systemTintColor;
    double width = 0;
    double height = 0;
    double scale = 1;
    bool operator==(const FolderArtworkDrawing&) const = default;
};

class IconServices {
public:
    using ImageCompletion = std::function<void(std::optional<Image>)>;

    virtual ~IconServices() = default;

    virtual std::optional<std::vector<PrivateFrameworkFailure>>
    openFrameworks(std::span<const std::string_view> paths) = 0;
    // NSClassFromString: none when no class has the name; false for a class outside NSObject.
    virtual std::optional<bool> lookUpClass(const std::string& className) = 0;
    // class_getInstanceMethod: none when the class has no such method; else its type encoding,
    // empty when it has none.
    virtual std::optional<std::string> instanceMethod(const std::string& className, const std::string& selector) = 0;
    virtual bool hasClassMethod(const std::string& className, const std::string& selector) = 0;
    // The class's own "alloc"; none when it gives nothing.
    virtual PrivateIconObjectRef allocate(const std::string& className) = 0;
    virtual PrivateIconObjectRef initialize(const PrivateIconObjectRef& allocated, const std::string& selector,
                                            std::vector<PrivateIconArgument> arguments) = 0;
    virtual bool respondsTo(const PrivateIconObjectRef& object, const std::string& selector) = 0;
    // A message without result and with one argument ("setSymbolName:", "setSystemTintColor:" …).
    virtual void send(const PrivateIconObjectRef& object, const std::string& selector,
                      PrivateIconArgument argument) = 0;
    virtual void requestImage(const PrivateIconObjectRef& typeIcon, const PrivateIconObjectRef& descriptor,
                              ImageCompletion completion) = 0;
};

} // namespace zelmar::platform
