/*
 * Turns one stored defaults value into a list of requests and back. Reading goes through three
 * stages, stored value to text, text to JSON value, JSON value to elements, and a failure at any
 * of them is logged rather than thrown to the caller. Writing takes the reverse path and ends in
 * bytes. No state is kept between calls, so changing one request means reading the list, editing
 * it and writing it whole.
 */
#include "store/defaults/minimized_windows_enable_request.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

void logUnreadable(std::string_view description) {
    Loggers::app.error("Could not decode minimized-window permission intent: %{public}@", description);
}

// The stored JSON text: data as written, or a string left by hand.
std::optional<std::string> storedText(const PlistValue& stored) {
    // Bytes are what the writer below stores, so they are tried first.
    if (const Bytes* data = stored.asData()) {
        return std::string(data->begin(), data->end());
    }
    if (const std::string* text = stored.asString()) {
        return *text;
    }
    return std::nullopt;
}

} // namespace

// The key names are the storage format and must stay the same as those in `encode`.
MinimizedWindowsEnableRequest MinimizedWindowsEnableRequest::decode(KeyedDecoder& decoder) {
    MinimizedWindowsEnableRequest request;
    request.id = decoder.decode<Uuid>("id");
    request.paletteID = decoder.decode<Uuid>("paletteID");
    request.hasConsent = decoder.decode<bool>("hasConsent");
    request.isImported = decoder.decode<bool>("isImported");
    return request;
}

void MinimizedWindowsEnableRequest::encode(KeyedEncoder& encoder) const {
    encoder.encode("id", id);
    encoder.encode("paletteID", paletteID);
    encoder.encode("hasConsent", hasConsent);
    encoder.encode("isImported", isImported);
}

std::vector<MinimizedWindowsEnableRequest> readPendingMinimizedWindowsEnableRequests(const DefaultsBackend& defaults) {
    const std::optional<PlistValue> stored = defaults.object(kMinimizedWindowsPendingEnableRequestsKey);
    // An absent key is no failure: it gives an empty list without a log line, unlike the branches
    // below.
    if (!stored) {
        return {};
    }
    const std::optional<std::string> text = storedText(*stored);
    if (!text) {
        logUnreadable("The stored requests are neither data nor text.");
        return {};
    }
    const Expected<PlistValue, Error> parsed = parseJson(*text);
    if (!parsed) {
        logUnreadable(parsed.error().localizedDescription());
        return {};
    }
    std::vector<MinimizedWindowsEnableRequest> requests;
    // A bad element arrives in the loop as an error value; a DecodingError thrown outside that
    // lands in the catch, and requests gathered before it are still returned.
    try {
        for (auto& element : UnkeyedDecoder::forValue(*parsed).decodeEach<MinimizedWindowsEnableRequest>()) {
            if (!element) {
                logUnreadable(element.error().error.description());
                continue;
            }
            // Runs before the duplicate check, so a request with neither flag cannot displace an
            // earlier one kept for the same palette.
            if (!element->hasConsent && !element->isImported) {
                continue;
            }
            // Palettes A, B, A give two entries: the second A at index 0, B at index 1.
            const auto earlier =
                std::ranges::find(requests, element->paletteID, &MinimizedWindowsEnableRequest::paletteID);
            if (earlier != requests.end()) {
                *earlier = *element;
            } else {
                requests.push_back(*element);
            }
        }
    } catch (const DecodingError& error) {
        logUnreadable(error.description());
    }
    return requests;
}

// Stores the list exactly as given; dropping and merging of requests happen only on reading.
bool writePendingMinimizedWindowsEnableRequests(DefaultsBackend& defaults,
                                                const std::vector<MinimizedWindowsEnableRequest>& requests) {
    PlistArray array;
    array.reserve(requests.size());
    for (const MinimizedWindowsEnableRequest& request : requests) {
        array.push_back(encodePlist(request));
    }
    const Expected<std::string, Error> text = writeJson(PlistValue(std::move(array)), JsonStyle::compact);
    // Returning before `set` leaves the previously stored list in place.
    if (!text) {
        Loggers::app.error("Could not encode minimized-window permission intent: %{public}@",
                           text.error().localizedDescription());
        return false;
    }
    // Written out with the store's next coalesced write, like every other value of the domain.
    defaults.set(kMinimizedWindowsPendingEnableRequestsKey, PlistValue(Bytes(text->begin(), text->end())));
    return true;
}

} // namespace zelmar
