#include "foundation/log_format.h"

#include <cmath>
#include <cstdio>

namespace zelmar {

namespace {

constexpr std::string_view badFormat = "<bad format>";

void appendPadded(std::string& out, std::string_view text, const LogSpecifier& spec) {
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (!spec.leftAlign) {
        out.append(fill, ' ');
    }
    out += text;
    if (spec.leftAlign) {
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

std::string printfFormat(const LogSpecifier& spec, std::string_view length, char conversion) {
    std::string format = "%";
    if (spec.leftAlign) {
        format += '-';
    }
    if (spec.plusSign) {
        format += '+';
    }
    if (spec.spaceSign) {
        format += ' ';
    }
    if (spec.alternate) {
        format += '#';
    }
    if (spec.zeroPad) {
        format += '0';
    }
    if (spec.width >= 0) {
        format += std::to_string(spec.width);
    }
    if (spec.precision >= 0) {
        format += '.';
        format += std::to_string(spec.precision);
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

void appendInteger(std::string& out, const LogSpecifier& spec, const LogArgument& argument) {
    if (spec.boolAnnotation) {
        appendPadded(out, argument.unsignedValue != 0 ? "true" : "false", spec);
        return;
    }
    const char conversion = spec.conversion;
    if (conversion == 'x' || conversion == 'X' || conversion == 'o') {
        const unsigned bits = argument.byteWidth * 8u;
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        appendPrintf(out, printfFormat(spec, "ll", conversion),
                     static_cast<unsigned long long>(argument.unsignedValue & mask));
    } else if (argument.isSigned) {
        appendPrintf(out, printfFormat(spec, "ll", 'd'), static_cast<long long>(argument.signedValue));
    } else {
        appendPrintf(out, printfFormat(spec, "ll", 'u'), static_cast<unsigned long long>(argument.unsignedValue));
    }
}

void appendFloating(std::string& out, const LogSpecifier& spec, const LogArgument& argument) {
    if (std::isnan(argument.floatingValue)) {
        const bool upper = spec.conversion == 'F' || spec.conversion == 'E' || spec.conversion == 'G';
        appendPadded(out, upper ? "NAN" : "nan", spec);
        return;
    }
    appendPrintf(out, printfFormat(spec, "", spec.conversion), argument.floatingValue);
}

void appendArgument(std::string& out, const LogSpecifier& spec, const LogArgument& argument) {
    switch (argument.kind) {
    case LogArgumentKind::integer:
    case LogArgumentKind::boolean:
        appendInteger(out, spec, argument);
        return;
    case LogArgumentKind::floating:
        appendFloating(out, spec, argument);
        return;
    case LogArgumentKind::string:
    case LogArgumentKind::object:
        appendPadded(out, truncatedUtf8(argument.text(), spec.precision), spec);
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
        const LogSpecifier spec = parseLogSpecifier(format, percent);
        at = percent + spec.length;
        if (!spec.valid) {
            out += badFormat;
        } else if (spec.literalPercent) {
            out += '%';
        } else if (next >= arguments.size()) {
            out += badFormat;
        } else {
            const LogArgument& argument = arguments[next++];
            if (logSpecifierAccepts(spec, argument.kind)) {
                appendArgument(out, spec, argument);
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
