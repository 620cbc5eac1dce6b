/*
 * Builds and reads the typed values that Apple events carry, and numbers the events themselves.
 * Each factory pairs a four-character type code with one alternative of the value variant; the
 * readers test which alternative is stored and answer nothing on a mismatch instead of converting.
 * Records and event parameters are vectors of pairs searched from the front, so they keep their
 * order. Lookups return pointers into the descriptor or event, which hold only until it is changed
 * or destroyed. The one state shared between calls is the atomic counter in `make`.
 */
#include "platform/system/apple_events.h"

#include <atomic>
#include <limits>

namespace zelmar::platform {

// Takes the highest byte first, undoing the packing of fourCharCode: 0x6675726c gives "furl". Zero
// bytes are kept, so the text always has four characters.
std::string fourCharCodeText(FourCharCode code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text.push_back(static_cast<char>((code >> shift) & 0xff));
    }
    return text;
}

AppleEventDescriptor AppleEventDescriptor::null() {
    return AppleEventDescriptor(fourCharCode("null"), Null{});
}

AppleEventDescriptor AppleEventDescriptor::string(std::string text) {
    return AppleEventDescriptor(fourCharCode("utf8"), std::move(text));
}

AppleEventDescriptor AppleEventDescriptor::int32(std::int32_t value) {
    return AppleEventDescriptor(fourCharCode("long"), value);
}

AppleEventDescriptor AppleEventDescriptor::typeCode(FourCharCode code) {
    return AppleEventDescriptor(fourCharCode("type"), code);
}

AppleEventDescriptor AppleEventDescriptor::enumerated(FourCharCode code) {
    // Holds the same variant alternative as typeCode, so asCode reads both and only the type code
    // tells them apart.
    return AppleEventDescriptor(fourCharCode("enum"), code);
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::data(FourCharCode type, Bytes bytes) {
    // Sizes up to 2147483647 bytes pass; the test comes before the bytes are moved into the value.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return AppleEventDescriptor(type, std::move(bytes));
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::fileURL(const Url& url) {
    if (!url.isFileURL()) {
        return std::nullopt;
    }
    return AppleEventDescriptor(AECodes::fileURL, url.absoluteString());
}

AppleEventDescriptor AppleEventDescriptor::list(std::vector<AppleEventDescriptor> elements) {
    return AppleEventDescriptor(fourCharCode("list"), std::move(elements));
}

AppleEventDescriptor AppleEventDescriptor::record(Record fields) {
    return AppleEventDescriptor(fourCharCode("reco"), std::move(fields));
}

std::optional<std::string> AppleEventDescriptor::asString() const {
    // A file URL is stored in the same string alternative as text, so without this test its
    // address would be read as ordinary text.
    if (type_ == AECodes::fileURL) {
        return std::nullopt;
    }
    const std::string* text = std::get_if<std::string>(&value_);
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::int32_t> AppleEventDescriptor::asInt32() const {
    const std::int32_t* number = std::get_if<std::int32_t>(&value_);
    return number != nullptr ? std::optional<std::int32_t>(*number) : std::nullopt;
}

std::optional<FourCharCode> AppleEventDescriptor::asCode() const {
    const FourCharCode* code = std::get_if<FourCharCode>(&value_);
    return code != nullptr ? std::optional<FourCharCode>(*code) : std::nullopt;
}

std::optional<Url> AppleEventDescriptor::asFileURL() const {
    const std::string* text = std::get_if<std::string>(&value_);
    // Both tests are needed: a plain string has text but another code, while raw data made with
    // the 'furl' code holds bytes.
    if (type_ != AECodes::fileURL || text == nullptr) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

const std::vector<AppleEventDescriptor>* AppleEventDescriptor::elements() const {
    return std::get_if<std::vector<AppleEventDescriptor>>(&value_);
}

const AppleEventDescriptor* AppleEventDescriptor::field(FourCharCode key) const {
    if (const Record* fields = std::get_if<Record>(&value_)) {
        for (const auto& [code, value] : *fields) {
            if (code == key) {
                return &value;
            }
        }
    }
    return nullptr;
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::coercedToObjectSpecifier() const {
    const Record* fields = std::get_if<Record>(&value_);
    if (fields == nullptr) {
        return std::nullopt;
    }
    // Further fields don't matter and are copied along in their order; the result differs from the
    // source only in its type code.
    for (FourCharCode key : {AECodes::want, AECodes::from, AECodes::form, AECodes::seld}) {
        if (field(key) == nullptr) {
            return std::nullopt;
        }
    }
    return AppleEventDescriptor(AECodes::objectSpecifier, *fields);
}

bool AppleEventDescriptor::operator==(const AppleEventDescriptor& other) const {
    // Record fields compare in order, so the same fields in another order are not equal.
    return type_ == other.type_ && value_ == other.value_;
}

namespace {

const AppleEventDescriptor* findField(const AppleEventDescriptor::Record& record, FourCharCode key) {
    for (const auto& [code, value] : record) {
        if (code == key) {
            return &value;
        }
    }
    return nullptr;
}

// A key already present gets its value replaced in place, so setting it twice leaves one entry at
// its first position.
void storeField(AppleEventDescriptor::Record& record, FourCharCode key, AppleEventDescriptor value) {
    for (auto& [code, existing] : record) {
        if (code == key) {
            existing = std::move(value);
            return;
        }
    }
    record.emplace_back(key, std::move(value));
}

} // namespace

AppleEvent AppleEvent::make(FourCharCode eventClass, FourCharCode eventID, std::string targetBundleIdentifier) {
    static std::atomic<std::uint32_t> issued{0};
    constexpr std::uint32_t kLargest = std::numeric_limits<std::int16_t>::max();
    AppleEvent event;
    event.eventClass = eventClass;
    event.eventID = eventID;
    event.targetBundleIdentifier = std::move(targetBundleIdentifier);
    // Counter 0 gives ID 1, 32766 gives 32767, and 32767 gives 1 again, so the result is never 0
    // or kAutoGenerateReturnID.
    event.returnID = static_cast<std::int16_t>(issued.fetch_add(1) % kLargest + 1);
    return event;
}

const AppleEventDescriptor* AppleEvent::parameter(FourCharCode key) const {
    return findField(parameters, key);
}

void AppleEvent::setParameter(FourCharCode key, AppleEventDescriptor value) {
    storeField(parameters, key, std::move(value));
}

} // namespace zelmar::platform
