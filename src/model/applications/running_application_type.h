#pragma once

// RunningApplicationType: the application type the system's application registry reports for a
// process. `unknown` keeps a type text the system does not know, unchanged (the empty text when the
// registry gave none); equality takes that text into account.
//
// `fromRegistryValue` maps the registry's text exactly ("Foreground", "BackgroundOnly",
// "UIElement"); any other spelling, small letters included, is `unknown` with that text.
// `description()` is the log form: the case name, and for `unknown` the text as a quoted literal,
// e.g. unknown("foreground").

#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

class RunningApplicationType {
public:
    enum class Kind { unknown, foreground, backgroundOnly, userInterfaceElement };

    static RunningApplicationType unknown(std::string text = {}) { return {Kind::unknown, std::move(text)}; }
    static RunningApplicationType foreground() { return {Kind::foreground, {}}; }
    static RunningApplicationType backgroundOnly() { return {Kind::backgroundOnly, {}}; }
    static RunningApplicationType userInterfaceElement() { return {Kind::userInterfaceElement, {}}; }
    static RunningApplicationType fromRegistryValue(const std::optional<std::string>& value);

    Kind kind() const { return kind_; }
    // The registry's text of an unknown type; empty for the known kinds.
    const std::string& unknownText() const { return unknownText_; }
    bool is(Kind kind) const { return kind_ == kind; }
    std::string description() const;

    bool operator==(const RunningApplicationType&) const = default;

private:
    RunningApplicationType(Kind kind, std::string unknownText) : kind_(kind), unknownText_(std::move(unknownText)) {}

    Kind kind_;
    std::string unknownText_;
};

} // namespace zelmar
