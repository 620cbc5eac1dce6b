/*
 * Turns the bytes of a strings table into a map of UTF-8 texts. readStringsTable takes data that
 * detectPlistFormat recognises through readPlist; other data is decoded to UTF-16 units by
 * textUnits and walked once by TextTableParser. The parser's methods share one position, and each
 * leaves it just past what it consumed. A failure at any step travels up as nullopt, so the pairs
 * gathered before it are dropped.
 */
#include "foundation/plist/strings_table.h"

#include "foundation/plist/property_list.h"
#include "foundation/text/utf.h"

#include <string_view>

namespace zelmar {
namespace {

// The text of the data as UTF-16 units, from UTF-8 or from UTF-16 with a byte order mark.
std::optional<std::u16string> textUnits(std::span<const std::uint8_t> data) {
    // The mark decides the byte order: FF FE 41 00 and FE FF 00 41 both give the single unit
    // 0x0041.
    if (data.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        // An odd size would leave half a unit at the end, and the loop below would read one byte
        // past the data.
        if (data.size() % 2 != 0) {
            return std::nullopt;
        }
        const bool little = data[0] == 0xFF;
        std::u16string units;
        units.reserve(data.size() / 2 - 1);
        for (std::size_t index = 2; index < data.size(); index += 2) {
            const auto first = static_cast<char16_t>(data[index]);
            const auto second = static_cast<char16_t>(data[index + 1]);
            units.push_back(little ? static_cast<char16_t>(first | (second << 8))
                                   : static_cast<char16_t>((first << 8) | second));
        }
        return units;
    }
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return utf8ToUtf16(text);
}

// Since '/' is a word unit and comments are looked for only between tokens, `a//b;` is the word
// a//b and not a word followed by a comment.
bool isWordUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'_' || unit == u'.' || unit == u'-' || unit == u'$' || unit == u':' || unit == u'/';
}

// Gives -1 for a unit that is no hexadecimal digit; 'b' and 'B' both give 11.
int hexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return -1;
}

// Reads one text once: the position is not reset, and the text is only viewed, so it must outlive
// the parser.
class TextTableParser {
public:
    explicit TextTableParser(std::u16string_view text) : text_(text) {}

    // Each round reads one pair. Text that is empty or holds only space and comments gives an
    // empty table, not a failure.
    std::optional<StringsTable> parse() {
        StringsTable table;
        while (skipSpaceAndComments()) {
            if (atEnd()) {
                return table;
            }
            std::optional<std::u16string> key = token();
            if (!key || !skipSpaceAndComments() || atEnd()) {
                return std::nullopt;
            }
            // Stands as the value when no '=' follows, which is how a bare key maps to itself.
            std::optional<std::u16string> value = key;
            if (text_[position_] == u'=') {
                ++position_;
                // The order of these tests matters: token reads the unit at the position
                // unchecked, so atEnd has to rule out the end first. The last atEnd does the same
                // for the ';' test below.
                if (!skipSpaceAndComments() || atEnd() || !(value = token()) || !skipSpaceAndComments() || atEnd()) {
                    return std::nullopt;
                }
            }
            // The last pair needs its ';' too.
            if (text_[position_] != u';') {
                return std::nullopt;
            }
            ++position_;
            // Escapes add single UTF-16 units, so the two halves of a surrogate pair meet only
            // here, where the whole text is converted.
            std::optional<std::string> keyText = utf16ToUtf8(*key);
            std::optional<std::string> valueText = utf16ToUtf8(*value);
            if (!keyText || !valueText) {
                return std::nullopt;
            }
            table.insert_or_assign(*std::move(keyText), *std::move(valueText));
        }
        // Reached only when skipSpaceAndComments met a comment without an end.
        return std::nullopt;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }

    // False on a comment that never ends.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            const char16_t unit = text_[position_];
            if (unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f' || unit == u'\v' ||
                unit == 0xFEFF) {
                ++position_;
            } else if (text_.substr(position_).starts_with(u"//")) {
                // Only a line feed ends this comment; without one it runs to the end of the text,
                // which is no failure.
                const std::size_t end = text_.find(u'\n', position_);
                position_ = end == std::u16string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(position_).starts_with(u"/*")) {
                const std::size_t end = text_.find(u"*/", position_ + 2);
                if (end == std::u16string_view::npos) {
                    return false;
                }
                position_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Must not be called at the end of the text. A unit that starts neither a quoted text nor a
    // word, such as '=' or ';', gives nothing.
    std::optional<std::u16string> token() {
        if (text_[position_] == u'"') {
            return quoted();
        }
        const std::size_t start = position_;
        while (!atEnd() && isWordUnit(text_[position_])) {
            ++position_;
        }
        if (position_ == start) {
            return std::nullopt;
        }
        return std::u16string(text_.substr(start, position_ - start));
    }

    // Starts on the opening quote and stops after the closing one. Line breaks inside the quotes
    // are kept as they stand.
    std::optional<std::u16string> quoted() {
        ++position_;
        std::u16string result;
        while (!atEnd()) {
            const char16_t unit = text_[position_++];
            if (unit == u'"') {
                return result;
            }
            if (unit != u'\\') {
                result.push_back(unit);
                continue;
            }
            if (atEnd()) {
                return std::nullopt;
            }
            if (!escape(result)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    bool escape(std::u16string& result) {
        const char16_t unit = text_[position_++];
        switch (unit) {
        case u'n':
            result.push_back(u'\n');
            return true;
        case u't':
            result.push_back(u'\t');
            return true;
        case u'r':
            result.push_back(u'\r');
            return true;
        case u'U':
        case u'u': {
            int value = 0;
            for (int digit = 0; digit < 4; ++digit) {
                const int next = atEnd() ? -1 : hexValue(text_[position_]);
                if (next < 0) {
                    return false;
                }
                value = value * 16 + next;
                ++position_;
            }
            result.push_back(static_cast<char16_t>(value));
            return true;
        }
        default:
            break;
        }
        // Takes one to three octal digits: \101 gives 1, 8, then 65, the letter A, while \18 gives
        // unit 1 followed by a plain '8'. The largest, \777, is 511 and fits one unit.
        if (unit >= u'0' && unit <= u'7') {
            int value = unit - u'0';
            for (int digit = 1; digit < 3 && !atEnd() && text_[position_] >= u'0' && text_[position_] <= u'7';
                 ++digit) {
                value = value * 8 + (text_[position_++] - u'0');
            }
            result.push_back(static_cast<char16_t>(value));
            return true;
        }
        // Any other unit stands for itself, which also covers \" and \\.
        result.push_back(unit);
        return true;
    }

    std::u16string_view text_;
    std::size_t position_ = 0;
};

} // namespace

std::optional<StringsTable> readStringsTable(std::span<const std::uint8_t> data) {
    if (detectPlistFormat(data)) {
        Expected<PlistValue, Error> value = readPlist(data);
        if (!value || !value->isDictionary()) {
            return std::nullopt;
        }
        StringsTable table;
        for (const auto& [key, entry] : *value->asDictionary()) {
            if (const std::string* text = entry.asString()) {
                table.insert_or_assign(key, *text);
            }
        }
        return table;
    }
    // Kept in a variable because the parser only views the units.
    const std::optional<std::u16string> units = textUnits(data);
    if (!units) {
        return std::nullopt;
    }
    return TextTableParser(*units).parse();
}

} // namespace zelmar
