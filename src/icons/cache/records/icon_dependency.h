#pragma once

// IconDependency: one source a presentation's icon was drawn from: a native icon, a special
// application icon, artwork read at a path (folder and volume artwork, a path's source icon), the
// generic folder artwork, the Trash artwork, or a custom icon asset's decoded image. Equal and
// hashed by case and payload.
//
// `refersToPaths` is the path rule of a changed-paths pass: a native file request by the
// standardized path of its URL or its access URL; a native application request and an
// application dependency by the standardized path of their bundle or executable URL; a path
// dependency by its text itself; generic icons, the generic folder, the Trash and custom icons
// never.

#include "icons/cache/native/native_icon_request.h"
#include "icons/sources/applications/application_icon_request.h"

#include "model/customization/item_customization.h"

#include <set>
#include <string>
#include <variant>

namespace zelmar {

class IconDependency {
public:
    struct Native {
        NativeIconRequest request;
        bool operator==(const Native&) const = default;
    };
    struct Application {
        ApplicationIconRequest request;
        bool operator==(const Application&) const = default;
    };
    struct Path {
        std::string path;
        bool operator==(const Path&) const = default;
    };
    struct GenericFolder {
        bool operator==(const GenericFolder&) const = default;
    };
    struct Trash {
        bool operator==(const Trash&) const = default;
    };
    struct CustomIcon {
        CustomIconAssetReference reference;
        bool operator==(const CustomIcon&) const = default;
    };
    using Value = std::variant<Native, Application, Path, GenericFolder, Trash, CustomIcon>;

    static IconDependency native(NativeIconRequest request) { return {Native{std::move(request)}}; }
    static IconDependency application(ApplicationIconRequest request) { return {Application{std::move(request)}}; }
    static IconDependency path(std::string path) { return {Path{std::move(path)}}; }
    static IconDependency genericFolder() { return {GenericFolder{}}; }
    static IconDependency trash() { return {Trash{}}; }
    static IconDependency customIcon(CustomIconAssetReference reference) { return {CustomIcon{reference}}; }

    const Value& value() const { return value_; }
    bool refersToPaths(const std::set<std::string>& paths) const;
    std::size_t hash() const;
    bool operator==(const IconDependency&) const = default;

private:
    IconDependency(Value value) : value_(std::move(value)) {}

    Value value_;
};

} // namespace zelmar

template <> struct std::hash<zelmar::IconDependency> {
    std::size_t operator()(const zelmar::IconDependency& dependency) const noexcept { return dependency.hash(); }
};
