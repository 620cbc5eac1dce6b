/*
 * Converts between XML text and PlistValue. For reading, XmlReader moves one shared position
 * forward through the text: element picks the reader for a tag, container calls element again for
 * what it holds, and content gathers a scalar's text for the parse functions to check. A failure
 * at any depth is thrown as ReadFailure and becomes an ordinary error in readXmlPlist. For
 * writing, appendValue recurses over the value and adds to a single string, inside the header and
 * footer that writeXmlPlist supplies.
 */
#include "foundation/plist/xml_plist.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "foundation/base64.h"
#include "foundation/iso8601.h"
#include "foundation/text/utf.h"
#include "foundation/text/xml_escaping.h"

namespace zelmar::plist {
namespace {

// Carries the reason from any depth of the recursion up to readXmlPlist, which is the only place
// that catches it.
struct ReadFailure {
    std::string reason;
};

// Callers count on this not returning: they use results right after a failed check would have
// called it, and element ends with it instead of a return.
[[noreturn]] void fail(std::string reason) {
    throw ReadFailure{std::move(reason)};
}

// Untrusted text quoted in an error, cut short so messages stay one readable line.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMax = 40;
    return fmt::format("“{}”", printableExcerpt(text, kMax));
}

// Just the four characters XML counts as white space. std::isspace would also take form feed and
// vertical tab, and depends on the locale.
bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The result views the same storage as the argument; text of nothing but space gives an empty
// view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The second argument must already be in lower case, as only the first is folded, and only its
// ASCII letters.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

// Sign and 0x prefix are taken off by hand, because std::from_chars accepts neither a plus, nor a
// prefix, nor a minus for an unsigned type. For " -0x10 " the text shrinks to "10", base 16 gives
// the magnitude 16, and the result is -16.
PlistValue parseInteger(std::string_view raw) {
    std::string_view text = trimmed(raw);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" stays in base 10, where parsing stops at the x and the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The comparison with the end refuses leftovers, as in "12a". A number that is too large still
    // has all its digits consumed, so it passes here and gets the range message below.
    if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size()) {
        fail(fmt::format("<integer> holds {}, which is not an integer", quoted(raw)));
    }
    constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further than the positive one: -9223372036854775808 fits,
    // 9223372036854775808 does not fit the signed type.
    if (error == std::errc::result_out_of_range || (negative && magnitude > kMaxSigned + 1)) {
        fail(fmt::format("<integer> holds {}, which does not fit in 64 bits", quoted(trimmed(raw))));
    }
    if (negative) {
        // Subtracting in the unsigned type wraps instead of overflowing: 5 becomes 2^64 - 5, which
        // converts to -5, and 2^63 stays 2^63, which converts to the smallest signed value.
        return PlistValue(static_cast<std::int64_t>(0 - magnitude));
    }
    // Only a value above the signed maximum is held as unsigned.
    return magnitude <= kMaxSigned ? PlistValue(static_cast<std::int64_t>(magnitude)) : PlistValue(magnitude);
}

// The names for NaN and infinity are matched here first, without regard to case. std::from_chars
// knows further forms such as "nan(1)", and the isnan and isinf tests below refuse those.
PlistValue parseReal(std::string_view raw) {
    std::string_view text = trimmed(raw);
    if (equalsIgnoringCase(text, "nan")) {
        return PlistValue(std::numeric_limits<double>::quiet_NaN());
    }
    for (const std::string_view infinity : {"inf", "infinity", "+inf", "+infinity", "-inf", "-infinity"}) {
        if (equalsIgnoringCase(text, infinity)) {
            const double value = std::numeric_limits<double>::infinity();
            return PlistValue(text.front() == '-' ? -value : value);
        }
    }
    // std::from_chars does not accept a leading plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size() || std::isnan(value) ||
        std::isinf(value)) {
        fail(fmt::format("<real> holds {}, which is not a number", quoted(raw)));
    }
    // On this error std::from_chars leaves the value at 0, so a text like "1e999" passes the tests
    // above and is reported here as a range problem.
    if (error == std::errc::result_out_of_range) {
        fail(fmt::format("<real> holds {}, which does not fit a double", quoted(trimmed(raw))));
    }
    return PlistValue(value);
}

// Encoded data is often wrapped and indented over many lines, so white space is removed wherever
// it stands before the strict decoder sees the text.
PlistValue parseData(std::string_view raw) {
    std::string compact;
    compact.reserve(raw.size());
    for (const char c : raw) {
        if (!isXmlSpace(c)) {
            compact += c;
        }
    }
    auto bytes = base64Decode(compact);
    if (!bytes) {
        fail(fmt::format("<data> is not valid Base64: {}", bytes.error().description()));
    }
    return PlistValue(std::move(*bytes));
}

// Reads one text once. Tag names and the position refer to the caller's text, which must outlive
// the reader.
class XmlReader {
public:
    XmlReader(std::string_view text, std::size_t maxDepth) : text_(text), maxDepth_(maxDepth) {}

    PlistValue read() {
        // Checked once for the whole text, so the code below can search byte by byte: the
        // delimiters are ASCII and cannot occur inside a multi-byte sequence.
        if (!isValidUtf8(text_)) {
            fail("XML property list is not valid UTF-8");
        }
        if (text_.starts_with("\xEF\xBB\xBF")) {
            position_ = 3;
        }
        skipMarkup();
        // The root may be <plist> or directly a value element, which is then read as the whole
        // list.
        const Tag root = startTag();
        PlistValue value;
        if (root.name == "plist") {
            if (root.selfClosing) {
                fail("XML property list has an empty <plist> element");
            }
            skipMarkup();
            value = element(startTag(), 0);
            skipMarkup();
            // Asking for the end tag right after the first value refuses a second value inside
            // <plist>.
            endTag("plist");
        } else {
            value = element(root, 0);
        }
        skipMarkup();
        // Only white space, comments and other skipped markup may follow the root.
        if (position_ != text_.size()) {
            fail(fmt::format("XML property list has unexpected content at offset {}", position_));
        }
        return value;
    }

private:
    struct Tag {
        std::string_view name;
        bool selfClosing = false;
    };

    // The position may equal the size of the text, where substr gives an empty view, but must
    // never exceed it, where substr would throw.
    bool lookingAt(std::string_view prefix) const { return text_.substr(position_).starts_with(prefix); }

    // Searches from the current position on and stops after the terminator; the second argument
    // only names the construct in the error.
    void skipPast(std::string_view terminator, std::string_view what) {
        const std::size_t end = text_.find(terminator, position_);
        if (end == std::string_view::npos) {
            fail(fmt::format("XML property list has an unterminated {}", what));
        }
        position_ = end + terminator.size();
    }

    // Whitespace, comments, processing instructions and the document type declaration.
    void skipMarkup() {
        for (;;) {
            while (position_ < text_.size() && isXmlSpace(text_[position_])) {
                ++position_;
            }
            if (lookingAt("<!--")) {
                skipPast("-->", "comment");
            } else if (lookingAt("<?")) {
                skipPast("?>", "processing instruction");
            } else if (lookingAt("<!DOCTYPE")) {
                const std::size_t close = text_.find('>', position_);
                const std::size_t subset = text_.find('[', position_);
                // A '[' before the first '>' opens an internal subset whose declarations hold '>'
                // themselves, so the end is then "]>". With no '[' the search gives npos, the
                // largest value, which is never below the other. The subset is skipped unread, so
                // entities declared there stay unknown to appendEntity.
                skipPast(subset < close ? "]>" : ">", "document type declaration");
            } else {
                return;
            }
        }
    }

    // Consumes a tag through its '>'. The name ends at the first character that is not a letter or
    // digit, and what follows is passed over as attributes.
    Tag startTag() {
        if (!lookingAt("<") || lookingAt("</")) {
            fail(fmt::format("XML property list expected an element at offset {}", position_));
        }
        ++position_;
        const std::size_t nameStart = position_;
        // std::isalnum is undefined for negative values, which the bytes of non-ASCII characters
        // are where char is signed.
        while (position_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[position_])) != 0)) {
            ++position_;
        }
        Tag tag{text_.substr(nameStart, position_ - nameStart)};
        // Attributes (the version of <plist>) carry nothing we use; quoted values may hold '>'.
        for (;;) {
            if (position_ >= text_.size()) {
                fail(fmt::format("XML property list has an unterminated <{}> tag", tag.name));
            }
            const char c = text_[position_];
            if (c == '>') {
                ++position_;
                break;
            }
            if (c == '/' && lookingAt("/>")) {
                position_ += 2;
                tag.selfClosing = true;
                break;
            }
            if (c == '"' || c == '\'') {
                ++position_;
                // Looks for the same kind of quote that opened the value, so the apostrophe in
                // "it's" does not end it.
                skipPast(std::string_view(&c, 1), "attribute value");
                continue;
            }
            ++position_;
        }
        // The length limit also keeps later messages short, since they print the tag name uncut.
        if (tag.name.empty() || tag.name.size() > 32) {
            fail(fmt::format("XML property list has a malformed tag at offset {}", nameStart));
        }
        return tag;
    }

    // Only white space may stand between the name and '>'. For "dict", the text </dict2> matches
    // the expected start and then fails at the 2.
    void endTag(std::string_view name) {
        const std::string expected = fmt::format("</{}", name);
        if (!lookingAt(expected)) {
            fail(fmt::format("XML property list expected </{}> at offset {}", name, position_));
        }
        position_ += expected.size();
        while (position_ < text_.size() && isXmlSpace(text_[position_])) {
            ++position_;
        }
        if (!lookingAt(">")) {
            fail(fmt::format("XML property list has a malformed </{}> tag", name));
        }
        ++position_;
    }

    // Starts on the '&' and stops after the ';'.
    void appendEntity(std::string& out) {
        const std::size_t end = text_.find(';', position_);
        // The limit keeps a stray '&' from pairing with a distant ';'. The longest usual form,
        // &#x10FFFF;, has a distance of 9.
        if (end == std::string_view::npos || end - position_ > 12) {
            fail(fmt::format("XML property list has a malformed entity at offset {}", position_));
        }
        const std::string_view name = text_.substr(position_ + 1, end - position_ - 1);
        position_ = end + 1;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, character] : kNamed) {
            if (name == entity) {
                out += character;
                return;
            }
        }
        if (!name.starts_with('#')) {
            fail(fmt::format("XML property list has an unknown entity {}", quoted(name)));
        }
        // For &#x41; the name is "#x41", the digits are "41" in base 16, and the character is 65,
        // the letter A.
        const bool hex = name.starts_with("#x") || name.starts_with("#X");
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // Refuses what is no character for a text: zero, surrogates and values above 0x10FFFF,
        // besides empty, overflowing or partly read digits.
        const bool valid = !digits.empty() && error == std::errc() && ptr == digits.data() + digits.size() &&
                           code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            fail(fmt::format("XML property list has an invalid character reference {}", quoted(name)));
        }
        appendUtf8(out, code);
    }

    // Called after the start tag; consumes everything through the matching end tag. A self-closing
    // tag gives empty text, so <string/> is an empty string while <integer/> is refused later by
    // parseInteger.
    std::string content(const Tag& tag) {
        std::string out;
        if (tag.selfClosing) {
            return out;
        }
        for (;;) {
            const std::size_t next = text_.find_first_of("<&", position_);
            if (next == std::string_view::npos) {
                fail(fmt::format("XML property list has an unterminated <{}>", tag.name));
            }
            // Copies the whole plain run up to the next '<' or '&' at once.
            out.append(text_.substr(position_, next - position_));
            position_ = next;
            if (text_[next] == '&') {
                appendEntity(out);
            } else if (lookingAt("<![CDATA[")) {
                // Text in CDATA is copied as it stands, without resolving entities. The opening
                // mark is 9 characters and the closing one 3: for <![CDATA[a&b]]> at offset 0 the
                // start is 9, the position ends at 15, and 15 - 3 - 9 = 3 characters are copied.
                const std::size_t start = position_ + 9;
                skipPast("]]>", "CDATA section");
                out.append(text_.substr(start, position_ - 3 - start));
            } else if (lookingAt("<!--")) {
                // A comment leaves no trace, so the text on both sides is joined.
                skipPast("-->", "comment");
            } else if (lookingAt("</")) {
                endTag(tag.name);
                return out;
            } else {
                fail(fmt::format("XML property list has an element inside <{}>", tag.name));
            }
        }
    }

    PlistValue container(const Tag& tag, std::size_t depth) {
        // The root container has depth 0, so exactly maxDepth_ levels may nest. The test comes
        // before the self-closing case, so an empty container counts as a level as well.
        if (depth >= maxDepth_) {
            fail(fmt::format("XML property list nests deeper than {} levels", maxDepth_));
        }
        const bool isDictionary = tag.name == "dict";
        PlistValue value = isDictionary ? PlistValue(PlistDictionary()) : PlistValue(PlistArray());
        if (tag.selfClosing) {
            return value;
        }
        for (;;) {
            skipMarkup();
            if (lookingAt("</")) {
                endTag(tag.name);
                return value;
            }
            const Tag next = startTag();
            if (!isDictionary) {
                value.append(element(next, depth + 1));
                continue;
            }
            if (next.name != "key") {
                fail(fmt::format("XML property list has <{}> where a <key> belongs", next.name));
            }
            // A self-closing <key/> is taken as the empty key.
            std::string key = content(next);
            skipMarkup();
            // startTag would refuse an end tag here too, but its message could not name the key.
            if (lookingAt("</")) {
                fail(fmt::format("XML property list has no value for key {}", quoted(key)));
            }
            // The compiler may evaluate these two arguments in either order. That is fine because
            // element does not use the key, and both only add to the shared texts.
            value.set(shared(std::move(key)), element(startTag(), depth + 1));
        }
    }

    // Expects the start tag to be consumed already and consumes the rest of the element. Scalars
    // do not use the depth.
    PlistValue element(const Tag& tag, std::size_t depth) {
        const std::string_view name = tag.name;
        if (name == "dict" || name == "array") {
            return container(tag, depth);
        }
        if (name == "true" || name == "false") {
            // The end tag must follow at once: not even white space is accepted between <true> and
            // </true>.
            if (!tag.selfClosing) {
                endTag(name);
            }
            return PlistValue(name == "true");
        }
        if (name == "string") {
            return PlistValue(content(tag));
        }
        if (name == "integer") {
            return parseInteger(content(tag));
        }
        if (name == "real") {
            return parseReal(content(tag));
        }
        if (name == "data") {
            return parseData(content(tag));
        }
        if (name == "date") {
            const std::string text = content(tag);
            const auto date = parseIso8601(trimmed(text));
            if (!date) {
                fail(fmt::format("<date> holds {}, which is not a valid date", quoted(text)));
            }
            return PlistValue(*date);
        }
        fail(fmt::format("XML property list has an unsupported element <{}>", name));
    }

    // The one text this read holds for all keys equal to `text`. Strings are too many and too
    // varied to look up so: those that repeat are mostly short, and PlistString shares them.
    PlistString shared(std::string text) {
        const auto known = texts_.find(text);
        if (known != texts_.end()) {
            return known->second;
        }
        PlistString held(std::move(text));
        // The view must come from the held string, because the argument has been moved from.
        texts_.emplace(std::string_view(held.str()), held);
        return held;
    }

    std::string_view text_;
    std::size_t maxDepth_;
    // A byte offset, which is also what error messages report.
    std::size_t position_ = 0;
    // Keys, viewed in the texts they hold, which do not move.
    std::unordered_map<std::string_view, PlistString> texts_;
};

// MARK: Writing

std::string realText(double value) {
    // These spellings are among those parseReal accepts, and fmt's default form is the shortest
    // decimal that reads back as the same double, so each value can be read again.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+infinity" : "-infinity";
    }
    return fmt::format("{}", value);
}

// Writes one value with its line ending. The depth sets only the number of tabs; the root has 0,
// so it is not indented inside <plist>. Nesting is not limited here, which is why the value must
// have been checked beforehand.
void appendValue(std::string& out, const PlistValue& value, std::size_t depth) {
    const std::string indent(depth, '\t');
    out += indent;
    // There is no default: a kind without a case would leave just its indentation in the output. A
    // new kind also needs its element name in XmlReader::element.
    switch (value.kind()) {
    case PlistKind::dictionary:
        if (value.asDictionary()->empty()) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        for (const auto& [key, element] : *value.asDictionary()) {
            out += indent + "\t<key>";
            appendXmlEscaped(out, key);
            out += "</key>\n";
            // A dictionary's values stand on the same level as their keys, one tab deeper than
            // <dict>.
            appendValue(out, element, depth + 1);
        }
        out += indent + "</dict>\n";
        return;
    case PlistKind::array:
        if (value.asArray()->empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& element : *value.asArray()) {
            appendValue(out, element, depth + 1);
        }
        out += indent + "</array>\n";
        return;
    case PlistKind::string:
        out += "<string>";
        appendXmlEscaped(out, *value.asString());
        out += "</string>\n";
        return;
    case PlistKind::integer:
        // Each accessor gives a result only for a matching value, so the test has to choose which
        // one is dereferenced.
        out += value.isUnsignedInteger() ? fmt::format("<integer>{}</integer>\n", *value.asUInt64())
                                         : fmt::format("<integer>{}</integer>\n", *value.asInt64());
        return;
    case PlistKind::real:
        out += fmt::format("<real>{}</real>\n", realText(*value.asReal()));
        return;
    case PlistKind::boolean:
        out += *value.asBool() ? "<true/>\n" : "<false/>\n";
        return;
    case PlistKind::date:
        out += fmt::format("<date>{}</date>\n", formatIso8601(*value.asDate(), Iso8601Precision::seconds));
        return;
    case PlistKind::data:
        out += fmt::format("<data>{}</data>\n", base64Encode(*value.asData()));
        return;
    }
}

} // namespace

// Only ReadFailure becomes an error result; other exceptions, such as running out of memory, pass
// through to the caller.
Expected<PlistValue, std::string> readXmlPlist(std::string_view text, std::size_t maxDepth) {
    try {
        return XmlReader(text, maxDepth).read();
    } catch (const ReadFailure& failure) {
        return unexpected(failure.reason);
    }
}

std::string writeXmlPlist(const PlistValue& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    appendValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

} // namespace zelmar::plist
