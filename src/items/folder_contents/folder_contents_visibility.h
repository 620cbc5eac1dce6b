#pragma once

// ZelmarVekFolderContentsVisibility: whether the system hides an item from the Finder, through
// the system's private hidden-by-system resource key. The key is resolved at most once, on first
// use; a host without it (any other system than the Mac) hides nothing, after one error line that
// says why. Safe from any thread.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/url.h"

namespace zelmar {

class ZelmarVekFolderContentsVisibility {
public:
    static constexpr std::string_view kFrameworkPath =
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/LaunchServices";
    static constexpr std::string_view kKeySymbol = "_kLSURLIsHiddenBySystemKey";

    struct KeyFailure {
        enum class Stage { framework, symbol };
        Stage stage = Stage::framework;
        // The dynamic loader's text; empty when it gave none.
        std::string loaderText;
    };
    struct Marker {
        // Opens the framework and reads the key's string constant.
        std::function<Expected<std::string, KeyFailure>()> resolveKey;
        // The item's value for the key; none when it has none.
        std::function<Expected<std::optional<PlistValue>, Error>(const Url&, const std::string& key)> value;
    };

    explicit ZelmarVekFolderContentsVisibility(Marker marker) : marker_(std::move(marker)) {}

    // Fails when the value cannot be read, or is no Boolean (invalidBooleanValue).
    Expected<bool, Error> isHiddenBySystem(const Url& url) const;
    const std::optional<std::string>& hiddenBySystemKey() const;

    // A marker for hosts that have none: the framework cannot be loaded.
    static Marker unavailableMarker(std::string loaderText);

private:
    Marker marker_;
    mutable std::once_flag resolved_;
    mutable std::optional<std::string> key_;
};

} // namespace zelmar
