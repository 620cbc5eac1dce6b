#pragma once

// Log format strings in the unified-log syntax, checked against their arguments at compile time.
//
// A format string is written exactly as the system's log calls spell it: "%{public}s", "%{public}@",
// "%{public}d", "%{public}ld", "%{public}llu", "%{public}.2f", "%{bool,public}d", "%%", plain "%d",
// "%s", "%@", "%u", "%zu", "%x", "%g" … Privacy annotations are accepted and ignored: every value is
// rendered as public. Length modifiers are accepted and never truncate: an argument is rendered
// with its own type's full value (x and o show the argument's own width in bits).
//
// Arguments are typed:
// - integer conversions (d i u x X o) take integers and bool (1/0; "true"/"false" with {bool});
// - floating conversions (f F e E g G) take floating-point values; NaN renders "nan" and infinities
//   "inf"/"-inf";
// - %s takes string-likes (std::string, std::string_view, const char*; a null pointer is "(null)");
// - %@ takes string-likes, zelmar::Error (its debugDescription()) and any type with a description()
//   member returning something string-like.
// A literal format whose specifiers and arguments disagree (count, or kind) does not compile: the
// error names one of the functions declared below. A format known only at run time
// (`RuntimeLogFormat`) renders each disagreement as "<bad format>" in place and never reads past
// its arguments.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/error.h"

namespace zelmar {

enum class LogArgumentKind : std::uint8_t { integer, boolean, floating, string, object, unsupported };

// One parsed "%…" directive.
struct LogSpecifier {
    std::size_t length = 1; // characters consumed, the '%' included
    bool valid = false;
    bool literalPercent = false;
    bool boolAnnotation = false;
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

namespace detail {

inline constexpr int maximumLogFieldWidth = 1024;

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isKnownAnnotation(std::string_view token) {
    return token == "public" || token == "private" || token == "sensitive" || token == "bool" || token == "BOOL" ||
           token.starts_with("mask.");
}

constexpr std::string_view trimmedToken(std::string_view token) {
    while (!token.empty() && token.front() == ' ') {
        token.remove_prefix(1);
    }
    while (!token.empty() && token.back() == ' ') {
        token.remove_suffix(1);
    }
    return token;
}

// Reads "{public}" or "{bool,public}"; false for an unknown word or a missing brace, which
// consumes the rest of the format.
constexpr bool parseAnnotations(std::string_view format, std::size_t& at, LogSpecifier& specifier) {
    const std::size_t close = format.find('}', at);
    if (close == std::string_view::npos) {
        at = format.size();
        return false;
    }
    std::string_view list = format.substr(at + 1, close - at - 1);
    at = close + 1;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view token = trimmedToken(list.substr(0, comma));
        if (!isKnownAnnotation(token)) {
            return false;
        }
        specifier.boolAnnotation = specifier.boolAnnotation || token == "bool" || token == "BOOL";
        if (comma == std::string_view::npos) {
            return true;
        }
        list.remove_prefix(comma + 1);
    }
}

constexpr int parseNumber(std::string_view format, std::size_t& at) {
    int value = 0;
    while (at < format.size() && isDigit(format[at])) {
        if (value <= maximumLogFieldWidth) {
            value = value * 10 + (format[at] - '0');
        }
        ++at;
    }
    return value;
}

constexpr void parseFlags(std::string_view format, std::size_t& at, LogSpecifier& specifier) {
    for (; at < format.size(); ++at) {
        switch (format[at]) {
        case '-':
            specifier.leftAlign = true;
            break;
        case '0':
            specifier.zeroPad = true;
            break;
        case '+':
            specifier.plusSign = true;
            break;
        case ' ':
            specifier.spaceSign = true;
            break;
        case '#':
            specifier.alternate = true;
            break;
        default:
            return;
        }
    }
}

constexpr void skipLengthModifier(std::string_view format, std::size_t& at) {
    const std::string_view rest = format.substr(at);
    for (std::string_view modifier : {"hh", "ll", "h", "l", "q", "z", "j", "t", "L"}) {
        if (rest.starts_with(modifier)) {
            at += modifier.size();
            return;
        }
    }
}

constexpr bool isIntegerConversion(char c) {
    return std::string_view("diuxXo").find(c) != std::string_view::npos;
}
constexpr bool isFloatingConversion(char c) {
    return std::string_view("fFeEgG").find(c) != std::string_view::npos;
}

} // namespace detail

// Parses the directive that starts at format[at], which must be '%'.
constexpr LogSpecifier parseLogSpecifier(std::string_view format, std::size_t at) {
    LogSpecifier specifier;
    std::size_t cursor = at + 1;
    const auto finish = [&](bool valid) {
        specifier.valid = valid;
        specifier.length = std::min(cursor, format.size()) - at;
        return specifier;
    };
    if (cursor < format.size() && format[cursor] == '%') {
        specifier.literalPercent = true;
        ++cursor;
        return finish(true);
    }
    const bool annotationsValid =
        cursor >= format.size() || format[cursor] != '{' || detail::parseAnnotations(format, cursor, specifier);
    detail::parseFlags(format, cursor, specifier);
    if (cursor < format.size() && detail::isDigit(format[cursor])) {
        specifier.width = detail::parseNumber(format, cursor);
    }
    if (cursor < format.size() && format[cursor] == '.') {
        ++cursor;
        specifier.precision = detail::parseNumber(format, cursor);
    }
    detail::skipLengthModifier(format, cursor);
    if (cursor >= format.size()) {
        return finish(false);
    }
    specifier.conversion = format[cursor++];
    const bool knownConversion = detail::isIntegerConversion(specifier.conversion) ||
                                 detail::isFloatingConversion(specifier.conversion) || specifier.conversion == 's' ||
                                 specifier.conversion == '@';
    const bool boolFits = !specifier.boolAnnotation || detail::isIntegerConversion(specifier.conversion);
    const bool sizesFit =
        specifier.width <= detail::maximumLogFieldWidth && specifier.precision <= detail::maximumLogFieldWidth;
    return finish(annotationsValid && knownConversion && boolFits && sizesFit);
}

// Whether a directive may render an argument of the given kind.
constexpr bool logSpecifierAccepts(const LogSpecifier& specifier, LogArgumentKind kind) {
    if (detail::isIntegerConversion(specifier.conversion)) {
        return kind == LogArgumentKind::integer || kind == LogArgumentKind::boolean;
    }
    if (detail::isFloatingConversion(specifier.conversion)) {
        return kind == LogArgumentKind::floating;
    }
    if (specifier.conversion == 's') {
        return kind == LogArgumentKind::string;
    }
    return specifier.conversion == '@' && (kind == LogArgumentKind::string || kind == LogArgumentKind::object);
}

template <typename T>
concept HasDescription = requires(const T& value) {
    { value.description() } -> std::convertible_to<std::string_view>;
}
|| requires(const T& value) {
    { value.description() } -> std::convertible_to<std::string>;
};

template <typename T>
concept LogStringLike = !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
                        (std::convertible_to<const T&, std::string_view> || std::convertible_to<const T&, std::string>);

template <typename T> constexpr LogArgumentKind logArgumentKind() {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        return LogArgumentKind::boolean;
    } else if constexpr (std::is_integral_v<U>) {
        return LogArgumentKind::integer;
    } else if constexpr (std::is_floating_point_v<U>) {
        return LogArgumentKind::floating;
    } else if constexpr (std::is_same_v<U, Error> || (!LogStringLike<U> && HasDescription<U>)) {
        return LogArgumentKind::object;
    } else if constexpr (LogStringLike<U>) {
        return LogArgumentKind::string;
    } else {
        return LogArgumentKind::unsupported;
    }
}

// A type-erased argument, made only while a line is actually logged.
struct LogArgument {
    LogArgumentKind kind = LogArgumentKind::unsupported;
    bool isSigned = false;
    std::uint8_t byteWidth = 0;
    std::int64_t signedValue = 0;
    std::uint64_t unsignedValue = 0;
    double floatingValue = 0;
    std::string_view borrowedText; // string arguments that outlive the call
    std::string ownedText;         // descriptions made for this call
    bool ownsText = false;

    std::string_view text() const { return ownsText ? std::string_view(ownedText) : borrowedText; }
};

template <typename T> LogArgument makeLogArgument(const T& value) {
    using U = std::decay_t<T>;
    LogArgument argument;
    argument.kind = logArgumentKind<U>();
    if constexpr (std::is_same_v<U, bool>) {
        argument.unsignedValue = value ? 1 : 0;
        argument.byteWidth = 1;
    } else if constexpr (std::is_integral_v<U>) {
        argument.isSigned = std::is_signed_v<U>;
        argument.byteWidth = sizeof(U);
        argument.signedValue = static_cast<std::int64_t>(value);
        argument.unsignedValue = static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        argument.floatingValue = static_cast<double>(value);
    } else if constexpr (std::is_same_v<U, Error>) {
        argument.ownedText = value.debugDescription();
        argument.ownsText = true;
    } else if constexpr (std::is_array_v<T>) {
        argument.borrowedText = std::string_view(value);
    } else if constexpr (std::is_pointer_v<U> && LogStringLike<U>) {
        argument.borrowedText = value ? std::string_view(value) : std::string_view("(null)");
    } else if constexpr (std::convertible_to<const U&, std::string_view>) {
        argument.borrowedText = std::string_view(value);
    } else if constexpr (LogStringLike<U>) {
        argument.ownedText = std::string(value);
        argument.ownsText = true;
    } else if constexpr (HasDescription<U>) {
        argument.ownedText = std::string(value.description());
        argument.ownsText = true;
    }
    return argument;
}

// Renders a format with erased arguments; disagreements render as "<bad format>".
std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments);

// How a format agrees with its argument types.
enum class LogFormatCheck : std::uint8_t {
    agrees,
    invalidSpecifier,
    moreSpecifiersThanArguments,
    fewerSpecifiersThanArguments,
    argumentCannotBeLogged,
    argumentDoesNotMatchSpecifier,
};

template <typename... Args> constexpr LogFormatCheck checkLogFormat(std::string_view format) {
    constexpr LogArgumentKind kinds[] = {logArgumentKind<Args>()..., LogArgumentKind::unsupported};
    std::size_t argumentIndex = 0;
    for (std::size_t at = 0; at < format.size();) {
        if (format[at] != '%') {
            ++at;
            continue;
        }
        const LogSpecifier specifier = parseLogSpecifier(format, at);
        at += specifier.length;
        if (!specifier.valid) {
            return LogFormatCheck::invalidSpecifier;
        }
        if (specifier.literalPercent) {
            continue;
        }
        if (argumentIndex == sizeof...(Args)) {
            return LogFormatCheck::moreSpecifiersThanArguments;
        }
        if (kinds[argumentIndex] == LogArgumentKind::unsupported) {
            return LogFormatCheck::argumentCannotBeLogged;
        }
        if (!logSpecifierAccepts(specifier, kinds[argumentIndex])) {
            return LogFormatCheck::argumentDoesNotMatchSpecifier;
        }
        ++argumentIndex;
    }
    return argumentIndex == sizeof...(Args) ? LogFormatCheck::agrees : LogFormatCheck::fewerSpecifiersThanArguments;
}

// Reaching one of these during constant evaluation is the compile error a bad log call gets.
void logFormatSpecifierIsInvalid();
void logFormatHasMoreSpecifiersThanArguments();
void logFormatHasFewerSpecifiersThanArguments();
void logArgumentTypeCannotBeLogged();
void logArgumentDoesNotMatchSpecifier();

namespace detail {

consteval void requireAgreement(LogFormatCheck check) {
    switch (check) {
    case LogFormatCheck::agrees:
        return;
    case LogFormatCheck::invalidSpecifier:
        logFormatSpecifierIsInvalid();
        return;
    case LogFormatCheck::moreSpecifiersThanArguments:
        logFormatHasMoreSpecifiersThanArguments();
        return;
    case LogFormatCheck::fewerSpecifiersThanArguments:
        logFormatHasFewerSpecifiersThanArguments();
        return;
    case LogFormatCheck::argumentCannotBeLogged:
        logArgumentTypeCannotBeLogged();
        return;
    case LogFormatCheck::argumentDoesNotMatchSpecifier:
        logArgumentDoesNotMatchSpecifier();
        return;
    }
}

} // namespace detail

// A format string literal checked against the argument types at compile time.
template <typename... Args> class LogFormatString {
public:
    template <typename S>
    requires std::convertible_to<const S&, std::string_view>
    consteval LogFormatString(const S& text) : text_(text) { detail::requireAgreement(checkLogFormat<Args...>(text_)); }

    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// A format only known at run time; it must outlive the call. Prefer literals.
struct RuntimeLogFormat {
    explicit RuntimeLogFormat(std::string_view format) : text(format) {}
    std::string_view text;
};

namespace detail {

template <typename... Args> std::string formatLogMessage(std::string_view format, const Args&... args) {
    const LogArgument erased[] = {makeLogArgument(args)..., LogArgument{}};
    return renderLogMessage(format, std::span<const LogArgument>(erased, sizeof...(Args)));
}

} // namespace detail

// The text a log call would write, for callers that also need it elsewhere.
template <typename... Args>
std::string formatLog(LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    return detail::formatLogMessage(format.text(), args...);
}
template <typename... Args> std::string formatLog(RuntimeLogFormat format, const Args&... args) {
    return detail::formatLogMessage(format.text, args...);
}

} // namespace zelmar
