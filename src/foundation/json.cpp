#include "foundation/json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/base64.h"
#include "foundation/coding/coding_key.h"
#include "foundation/iso8601.h"
#include "foundation/plist/property_list.h"

namespace zelmar {
namespace {

using Json = nlohmann::ordered_json;

Error readError(std::string_view reason) {
    return Error::cocoa(CocoaError::propertyListReadCorrupt,
                        fmt::format("The data couldn’t be read because it isn’t valid JSON: {}.", reason));
}

Error writeError(std::string_view reason) {
    return Error::cocoa(CocoaError::propertyListWriteInvalid,
                        fmt::format("The value cannot be written as JSON: {}.", reason));
}

// Builds the value while nlohmann's parser walks the text, so that key order, integer kinds and
// null handling are ours and no intermediate document is kept.
class PlistBuilder : public nlohmann::json_sax<Json> {
public:
    explicit PlistBuilder(std::string_view text) : text_(text) {}

    std::optional<PlistValue> result;
    std::string failure;

    bool null() override {
        if (!stack_.empty() && stack_.back().value.isDictionary()) {
            return true; // a null member reads as an absent key
        }
        return fail(fmt::format("null at {} has no property-list form", describeCodingPath(currentPath())));
    }
    bool boolean(bool value) override { return add(PlistValue(value)); }
    bool number_integer(number_integer_t value) override { return add(PlistValue(std::int64_t{value})); }
    bool number_unsigned(number_unsigned_t value) override {
        constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return add(value <= kMaxSigned ? PlistValue(static_cast<std::int64_t>(value))
                                       : PlistValue(std::uint64_t{value}));
    }
    bool number_float(number_float_t value, const string_t& /*text*/) override {
        if (!std::isfinite(value)) {
            return fail(fmt::format("the number at {} is out of range", describeCodingPath(currentPath())));
        }
        return add(PlistValue(value));
    }
    bool string(string_t& value) override { return add(PlistValue(std::move(value))); }
    bool binary(binary_t& /*value*/) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t /*elements*/) override { return open(PlistValue(PlistDictionary())); }
    bool key(string_t& value) override {
        stack_.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t /*elements*/) override { return open(PlistValue(PlistArray())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& error) override {
        const std::string_view before = text_.substr(0, std::min(position > 0 ? position - 1 : 0, text_.size()));
        const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        const std::size_t lineStart = before.rfind('\n');
        const std::size_t column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        // nlohmann's message repeats the position; keep only its explanation after the last ": ".
        const std::string_view message(error.what());
        const std::size_t colon = message.rfind(": ");
        return fail(fmt::format("line {}, column {}: {}", line, column,
                                colon == std::string_view::npos ? message : message.substr(colon + 2)));
    }

private:
    struct Frame {
        PlistValue value;
        std::string key; // the member being read, for dictionaries
    };

    CodingPath currentPath() const {
        CodingPath path;
        for (const auto& frame : stack_) {
            if (const auto* array = frame.value.asArray()) {
                path.push_back(CodingKey::index(array->size()));
            } else {
                path.emplace_back(frame.key);
            }
        }
        return path;
    }

    bool fail(std::string reason) {
        if (failure.empty()) {
            failure = std::move(reason);
        }
        return false;
    }

    bool add(PlistValue value) {
        if (stack_.empty()) {
            result = std::move(value);
        } else if (auto* array = stack_.back().value.asArray()) {
            array->push_back(std::move(value));
        } else {
            stack_.back().value.set(stack_.back().key, std::move(value));
        }
        return true;
    }

    bool open(PlistValue container) {
        if (stack_.size() >= kMaxPlistDepth) {
            return fail(fmt::format("the document nests deeper than {} levels", kMaxPlistDepth));
        }
        stack_.push_back({std::move(container), {}});
        return true;
    }

    bool close() {
        PlistValue finished = std::move(stack_.back().value);
        stack_.pop_back();
        return add(std::move(finished));
    }

    std::string_view text_;
    std::vector<Frame> stack_;
};

Expected<Json, Error> toJson(const PlistValue& value, std::size_t depth) {
    if (depth > kMaxPlistDepth) {
        return unexpected(writeError(fmt::format("the value nests deeper than {} levels", kMaxPlistDepth)));
    }
    switch (value.kind()) {
    case PlistKind::dictionary: {
        Json object = Json::object();
        for (const auto& [key, element] : *value.asDictionary()) {
            auto converted = toJson(element, depth + 1);
            if (!converted) {
                return converted;
            }
            object.emplace(key, std::move(*converted));
        }
        return object;
    }
    case PlistKind::array: {
        Json array = Json::array();
        for (const auto& element : *value.asArray()) {
            auto converted = toJson(element, depth + 1);
            if (!converted) {
                return converted;
            }
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case PlistKind::string:
        return Json(*value.asString());
    case PlistKind::integer:
        return value.isUnsignedInteger() ? Json(*value.asUInt64()) : Json(*value.asInt64());
    case PlistKind::real:
        if (!std::isfinite(*value.asReal())) {
            return unexpected(writeError(fmt::format("the number {} has no JSON form", value.summary())));
        }
        return Json(*value.asReal());
    case PlistKind::boolean:
        return Json(*value.asBool());
    case PlistKind::date:
        if (!isSupportedDate(*value.asDate())) {
            return unexpected(writeError("a date lies outside the years 1710 to 2261"));
        }
        return Json(formatIso8601(*value.asDate()));
    case PlistKind::data:
        return Json(base64Encode(*value.asData()));
    }
    return Json();
}

} // namespace

Expected<PlistValue, Error> parseJson(std::string_view text) {
    PlistBuilder builder(text);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!parsed || !builder.result) {
        return unexpected(readError(builder.failure.empty() ? "the document is empty" : builder.failure));
    }
    return std::move(*builder.result);
}

Expected<std::string, Error> writeJson(const PlistValue& value, JsonStyle style) {
    auto json = toJson(value, 0);
    if (!json) {
        return unexpected(std::move(json).error());
    }
    try {
        return json->dump(style == JsonStyle::pretty ? 2 : -1);
    } catch (const nlohmann::json::type_error&) {
        return unexpected(writeError("a string is not valid UTF-8"));
    }
}

} // namespace zelmar
