#include "foundation/logging/log_format.h"

#include <cmath>
#include <cstdio>

namespace zelmar {

namespace {

constexpr std::string_view badFormat = "<bad format>";

void appendPadded(std::string& out, std::string_view text, const LogSpecifier& specifier) {
    const std::size_t width = specifier.width > 0 ? static_cast<std::size_t>(specifier.width) : 0;
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!specifier.leftAlign) {
        out.append(fill, ' ');
    }
    out += text;
    if (specifier.leftAlign) {
        out.append(fill, ' ');
    }
}

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view truncatedUtf8(std::string_view text, int limit) {
    if (limit < 0 || text.size() <= static_cast<std::size_t>(limit)) {
        return text;
    }
    std::size_t end = static_cast<std::size_t>(limit);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string printfFormat(const LogSpecifier& specifier, std::string_view length, char conversion) {
    std::string format = "%";
    if (specifier.leftAlign) {
        format += '-';
    }
    if (specifier.plusSign) {
        format += '+';
    }
    if (specifier.spaceSign) {
        format += ' ';
    }
    if (specifier.alternate) {
        format += '#';
    }
    if (specifier.zeroPad) {
        format += '0';
    }
    if (specifier.width >= 0) {
        format += std::to_string(specifier.width);
    }
    if (specifier.precision >= 0) {
        format += '.';
        format += std::to_string(specifier.precision);
    }
    format += length;
    format += conversion;
    return format;
}

template <typename T> void appendPrintf(std::string& out, const std::string& format, T value) {
    const int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size <= 0) {
        out += badFormat;
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(size) + 1);
    std::snprintf(out.data() + start, static_cast<std::size_t>(size) + 1, format.c_str(), value);
    out.resize(start + static_cast<std::size_t>(size));
}

void appendInteger(std::string& out, const LogSpecifier& specifier, const LogArgument& argument) {
    if (specifier.boolAnnotation) {
        appendPadded(out, argument.unsignedValue != 0 ? "true" : "false", specifier);
        return;
    }
    const char conversion = specifier.conversion;
    if (conversion == 'x' || conversion == 'X' || conversion == 'o') {
        const unsigned bits = argument.byteWidth * 8u;
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        appendPrintf(out, printfFormat(specifier, "ll", conversion),
                     static_cast<unsigned long long>(argument.unsignedValue & mask));
    } else if (argument.isSigned) {
        appendPrintf(out, printfFormat(specifier, "ll", 'd'), static_cast<long long>(argument.signedValue));
    } else {
        appendPrintf(out, printfFormat(specifier, "ll", 'u'), static_cast<unsigned long long>(argument.unsignedValue));
    }
}

void appendFloating(std::string& out, const LogSpecifier& specifier, const LogArgument& argument) {
    if (std::isnan(argument.floatingValue)) {
        const bool upper = specifier.conversion == 'F' || specifier.conversion == 'E' || specifier.conversion == 'G';
        appendPadded(out, upper ? "NAN" : "nan", specifier);
        return;
    }
    appendPrintf(out, printfFormat(specifier, "", specifier.conversion), argument.floatingValue);
}

void appendArgument(std::string& out, const LogSpecifier& specifier, const LogArgument& argument) {
    switch (argument.kind) {
    case LogArgumentKind::integer:
    case LogArgumentKind::boolean:
        appendInteger(out, specifier, argument);
        return;
    case LogArgumentKind::floating:
        appendFloating(out, specifier, argument);
        return;
    case LogArgumentKind::string:
    case LogArgumentKind::object:
        appendPadded(out, truncatedUtf8(argument.text(), specifier.precision), specifier);
        return;
    case LogArgumentKind::unsupported:
        out += badFormat;
        return;
    }
}

} // namespace

std::string renderLogMessage(std::string_view format, std::span<const LogArgument> arguments) {
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    std::size_t next = 0;
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t percent = format.find('%', at);
        if (percent == std::string_view::npos) {
            out += format.substr(at);
            break;
        }
        out += format.substr(at, percent - at);
        const LogSpecifier specifier = parseLogSpecifier(format, percent);
        at = percent + specifier.length;
        if (!specifier.valid) {
            out += badFormat;
        } else if (specifier.literalPercent) {
            out += '%';
        } else if (next >= arguments.size()) {
            out += badFormat;
        } else {
            const LogArgument& argument = arguments[next++];
            if (logSpecifierAccepts(specifier, argument.kind)) {
                appendArgument(out, specifier, argument);
            } else {
                out += badFormat;
            }
        }
    }
    if (next < arguments.size()) {
        out += ' ';
        out += badFormat;
    }
    return out;
}

} // namespace zelmar
