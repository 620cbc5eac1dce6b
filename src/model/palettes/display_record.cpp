/*
 * Chooses the name a display is shown under and stores the record. The name comes from a chain of
 * fallbacks that ends in the identifier, so there is always something to show. When other records
 * show the same name, a prefix of the identifier is appended to tell them apart.
 */
#include "model/palettes/display_record.h"

#include <algorithm>

#include "foundation/text/text.h"

namespace zelmar {

namespace {

constexpr std::string_view kUnknownDisplayName = "Unknown Display";
constexpr std::size_t kMinimumDisambiguationLength = 5;

// Nothing for blank text or for the placeholder, matched exactly after trimming, so the caller
// moves on to its next candidate.
std::optional<std::string> usableName(std::string_view text) {
    std::string trimmed = trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty() || trimmed == kUnknownDisplayName) {
        return std::nullopt;
    }
    return trimmed;
}

// The identifier as 32 lower-case hexadecimal digits.
std::string disambiguationKey(const Uuid& id) {
    std::string key = id.uuidString();
    std::erase(key, '-');
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c; });
    return key;
}

} // namespace

// A custom name is not checked against the placeholder: only a blank one is passed over.
std::string DisplayRecord::displayName() const {
    if (customName) {
        std::string trimmed = trimmingWhitespaceAndNewlines(*customName);
        if (!trimmed.empty()) {
            return trimmed;
        }
    }
    return fallbackName();
}

std::string DisplayRecord::fallbackName() const {
    if (auto usable = usableName(name)) {
        return *usable;
    }
    if (auto usable = usableName(displayID)) {
        return *usable;
    }
    return id.uuidString();
}

std::string DisplayRecord::disambiguatedDisplayName(const std::vector<DisplayRecord>& records) const {
    const std::string shown = displayName();
    std::vector<std::string> conflictingKeys;
    for (const DisplayRecord& other : records) {
        // Compares the names as shown, so one record's custom name can conflict with another's
        // fallback name. The record itself may be in the list; its identifier excludes it.
        if (other.id != id && localizedCaseInsensitiveCompare(other.displayName(), shown) == 0) {
            conflictingKeys.push_back(disambiguationKey(other.id));
        }
    }
    if (conflictingKeys.empty()) {
        return shown;
    }
    const std::string key = disambiguationKey(id);
    std::size_t length = kMinimumDisambiguationLength;
    const auto sharesPrefix = [&](const std::string& other) { return other.compare(0, length, key, 0, length) == 0; };
    // Lengthens the prefix until no conflicting key shares it: for keys starting ab12cd and
    // ab12ce, five digits agree, so the suffix becomes "(ab12cd)". The lambda holds `length` by
    // reference and so tests the current length each time.
    while (length < key.size() && std::any_of(conflictingKeys.begin(), conflictingKeys.end(), sharesPrefix)) {
        ++length;
    }
    return shown + " (" + key.substr(0, length) + ")";
}

// The identifier, display identifier, name and built-in flag must be present; the other four
// fields may be absent.
DisplayRecord DisplayRecord::decode(KeyedDecoder& decoder) {
    DisplayRecord record;
    record.id = decoder.decode<Uuid>("id");
    record.displayID = decoder.decode<std::string>("displayID");
    record.name = decoder.decode<std::string>("name");
    record.customName = decoder.decodeIfPresent<std::string>("customName");
    record.vendorID = decoder.decodeIfPresent<std::string>("vendorID");
    record.productID = decoder.decodeIfPresent<std::string>("productID");
    record.serialNumber = decoder.decodeIfPresent<std::string>("serialNumber");
    record.isBuiltIn = decoder.decode<bool>("isBuiltIn");
    return record;
}

void DisplayRecord::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("displayID", displayID);
    encoder.encode("name", name);
    encoder.encodeIfPresent("customName", customName);
    encoder.encodeIfPresent("vendorID", vendorID);
    encoder.encodeIfPresent("productID", productID);
    encoder.encodeIfPresent("serialNumber", serialNumber);
    encoder.encode("isBuiltIn", isBuiltIn);
}

} // namespace zelmar
