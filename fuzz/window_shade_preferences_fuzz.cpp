// WindowShade Redux's preference domain, read leniently from arbitrary property lists: a dictionary
// read from the bytes is taken as the domain's three top-level keys; any other value is put under
// each of them in turn. Besides "never crash", whatever policy results keeps the gesture invariant:
// its shortcuts are only Command or Command-Option ones, one per key code and modifiers, with key
// codes 0…65535; and reading again gives the same policy.

#include "fuzz_support.h"

#include "minimize/interception/zelmar_vek_window_shade_preferences.h"

#include "foundation/plist/property_list.h"

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>

namespace {

using namespace zelmar;
using fuzz::require;
namespace Compatibility = ZelmarVekMinimizationCompatibility;

void checkGestures(const Compatibility::Gestures& gestures) {
    std::set<std::pair<std::int64_t, std::uint64_t>> seen;
    for (const Compatibility::KeyboardShortcut& shortcut : gestures.keyboardShortcuts()) {
        require(shortcut.modifiers == Compatibility::kCommand || shortcut.modifiers == Compatibility::kCommandOption);
        require(shortcut.keyCode >= 0 && shortcut.keyCode <= 65535);
        require(seen.emplace(shortcut.keyCode, shortcut.modifiers).second);
    }
}

void checkPolicy(const PlistDictionary& snapshot) {
    const Compatibility::Policy policy = ZelmarVekWindowShadePreferences::parsePolicy(snapshot);
    checkGestures(policy.defaultGestures);
    for (const auto& [key, gestures] : policy.applicationOverrides) {
        checkGestures(gestures);
    }
    require(ZelmarVekWindowShadePreferences::parsePolicy(snapshot) == policy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
        return true;
    }();
    (void)quiet;
    const auto value = readPlist(std::span(data, size));
    if (!value) {
        return 0;
    }
    if (const PlistDictionary* dictionary = value->asDictionary()) {
        checkPolicy(*dictionary);
        return 0;
    }
    for (const char* key : {"Enabled", "DefaultSettings", "Applications"}) {
        checkPolicy(PlistDictionary{{key, *value}});
    }
    return 0;
}
