/*
 * Translates registry texts to kinds and kinds to log names through one table, which is searched
 * by text in one direction and indexed by kind in the other.
 */
#include "model/applications/running_application_type.h"

#include <array>

namespace zelmar {

namespace {

struct TypeNames {
    RunningApplicationType::Kind kind;
    std::string_view registryValue;
    std::string_view caseName;
};

// The rows must stay in the order of the `Kind` enumerators, because `description()` uses the kind
// as an index.
constexpr std::array<TypeNames, 4> kTypeNames{{
    {RunningApplicationType::Kind::unknown, {}, "unknown"},
    {RunningApplicationType::Kind::foreground, "Foreground", "foreground"},
    {RunningApplicationType::Kind::backgroundOnly, "BackgroundOnly", "backgroundOnly"},
    {RunningApplicationType::Kind::userInterfaceElement, "UIElement", "userInterfaceElement"},
}};

// A backslash goes before each quote and backslash, so a"b becomes "a\"b". Other characters, line
// breaks included, pass unchanged.
std::string quotedLiteral(std::string_view text) {
    std::string quoted = "\"";
    for (char character : text) {
        if (character == '"' || character == '\\') {
            quoted += '\\';
        }
        quoted += character;
    }
    return quoted + "\"";
}

} // namespace

RunningApplicationType RunningApplicationType::fromRegistryValue(const std::optional<std::string>& value) {
    if (!value) {
        return unknown();
    }
    for (const TypeNames& names : kTypeNames) {
        // The `unknown` row is skipped because it stands for no registry text; unmatched text
        // reaches the fallback below, which keeps it.
        if (names.kind != Kind::unknown && names.registryValue == *value) {
            return {names.kind, {}};
        }
    }
    return unknown(*value);
}

std::string RunningApplicationType::description() const {
    std::string name(kTypeNames[static_cast<std::size_t>(kind_)].caseName);
    return kind_ == Kind::unknown ? name + "(" + quotedLiteral(unknownText_) + ")" : name;
}

} // namespace zelmar
