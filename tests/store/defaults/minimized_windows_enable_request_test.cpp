/*
 * Covers the saved list of requests to enable minimized windows, from the coding of one request to
 * reading and writing the pending list. The list is stored as JSON bytes under a single defaults
 * key. Reading is forgiving: a bad element or an unusable value is logged and skipped, requests
 * with neither consent nor import are dropped, and of two requests for one palette the later wins.
 * The fixture writes raw text for the damaged cases and uses the real writer for the round trip.
 */
#include "store/defaults/minimized_windows_enable_request.h"

#include "foundation/json.h"
#include "foundation/logging/log_sink.h"
#include "store/defaults/defaults_backend.h"
#include "support/store/store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::testing {
namespace {

// Named fields keep the two bools from being swapped at the call sites; a request built without
// flags has neither and is the kind that reading drops.
struct RequestFlags {
    bool hasConsent = false;
    bool isImported = false;
};

MinimizedWindowsEnableRequest request(int number, int palette, RequestFlags flags = {}) {
    return {uuidNumber(number), uuidNumber(palette), flags.hasConsent, flags.isImported};
}

// Compact style gives one exact string, which the coding test compares and the list test splices
// into a larger array.
std::string json(const MinimizedWindowsEnableRequest& value) {
    return *writeJson(encodePlist(value), JsonStyle::compact);
}

class PendingEnableRequestsTest : public ::testing::Test {
protected:
    // Stores the text as bytes, the form the writer produces, so that the reader gets as far as
    // parsing it.
    void store(std::string_view text) {
        defaults_.set(kMinimizedWindowsPendingEnableRequestsKey, PlistValue(Bytes(text.begin(), text.end())));
    }
    std::vector<MinimizedWindowsEnableRequest> read() const {
        return readPendingMinimizedWindowsEnableRequests(defaults_);
    }

    TransientDefaultsBackend defaults_;
};

TEST(MinimizedWindowsEnableRequest, CodesExactlyItsFourKeysAndReadsBackEqual) {
    const MinimizedWindowsEnableRequest original = request(1, 2, {.hasConsent = true});
    const PlistValue coded = encodePlist(original);
    // The key order is part of the comparison, as is the absence of further keys.
    EXPECT_EQ(coded.asDictionary()->keys(), (std::vector<std::string>{"id", "paletteID", "hasConsent", "isImported"}));
    EXPECT_EQ(json(original), "{\"id\":\"00000000-0000-0000-0000-000000000001\",\"paletteID\":\"00000000-0000-0000-"
                              "0000-000000000002\",\"hasConsent\":true,\"isImported\":false}");
    EXPECT_EQ(decodePlist<MinimizedWindowsEnableRequest>(coded), original);
    EXPECT_NE(request(1, 2), original);
}

// Decoding ignores the unknown origin key, and encoding the result drops it. The four known keys
// are all required, the bools included, so an absent flag is an error and isn't read as false.
TEST(MinimizedWindowsEnableRequest, AnExtraKeyIsReadAndNotWrittenAgainWhileAMissingOneFails) {
    PlistDictionary extra = *encodePlist(request(1, 2, {.isImported = true})).asDictionary();
    extra.set("origin", "import");
    EXPECT_EQ(encodePlist(decodePlist<MinimizedWindowsEnableRequest>(extra)),
              encodePlist(request(1, 2, {.isImported = true})));

    for (const char* key : {"id", "paletteID", "hasConsent", "isImported"}) {
        PlistDictionary missing = *encodePlist(request(1, 2, {.hasConsent = true, .isImported = true})).asDictionary();
        missing.erase(key);
        EXPECT_THROW(decodePlist<MinimizedWindowsEnableRequest>(missing), DecodingError) << key;
    }
    // All keys are present here, so the failure can come only from the text that is no UUID.
    PlistDictionary badUuid = *encodePlist(request(1, 2, {.hasConsent = true, .isImported = true})).asDictionary();
    badUuid.set("paletteID", "not-a-uuid");
    EXPECT_THROW(decodePlist<MinimizedWindowsEnableRequest>(badUuid), DecodingError);
}

TEST_F(PendingEnableRequestsTest, ABadRequestCostsOnlyItselfAndOnlyConsentedOrImportedOnesStay) {
    // Five elements: 1 and 5 share palette 10, 2 has no paletteID, 3 has neither flag, and 4 is
    // imported only.
    store("[" + json(request(1, 10, {.hasConsent = true})) + ",{\"id\":\"00000000-0000-0000-0000-000000000002\"}," +
          json(request(3, 11)) + "," + json(request(4, 12, {.isImported = true})) + "," +
          json(request(5, 10, {.hasConsent = true, .isImported = true})) + "]");
    LogCapture capture;

    // Request 5 replaces 1 but takes its place at the front, which is why it precedes 4.
    EXPECT_EQ(read(), (std::vector{request(5, 10, {.hasConsent = true, .isImported = true}),
                                   request(4, 12, {.isImported = true})}));
    const auto messages = capture.messages("app");
    // Only the undecodable element is logged. Request 3 is dropped without a message, as is the
    // replaced request 1.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Could not decode minimized-window permission intent: ")) << messages[0];
    EXPECT_NE(messages[0].find("paletteID"), std::string::npos) << messages[0];
    EXPECT_EQ(capture.entries().at(0).level, LogLevel::error);
    EXPECT_EQ(capture.entries().at(0).subsystem, "co.orvento.Zelmar");
}

TEST_F(PendingEnableRequestsTest, StoredValuesThatAreNoArrayReadAsNothingWithALogLine) {
    // Text that isn't JSON, then valid JSON of two wrong shapes: an object and a number. The
    // capture is created anew in each pass, so one line is expected every time.
    for (const std::string_view stored : {"not json", "{\"id\":1}", "7"}) {
        store(stored);
        LogCapture capture;
        EXPECT_TRUE(read().empty()) << stored;
        EXPECT_EQ(capture.messages("app").size(), 1u) << stored;
    }
    // Here the plist value isn't even data, so the failure comes before any JSON is parsed; it is
    // still logged once.
    defaults_.set(kMinimizedWindowsPendingEnableRequestsKey, PlistValue(3));
    LogCapture capture;
    EXPECT_TRUE(read().empty());
    EXPECT_EQ(capture.messages("app").size(), 1u);
}

TEST_F(PendingEnableRequestsTest, WrittenRequestsReadBackAndAnEmptyListIsAnEmptyArray) {
    LogCapture capture;
    // A key that was never set is the normal first state and reads as an empty list without a log
    // line.
    EXPECT_TRUE(read().empty());
    const std::vector requests{request(1, 10, {.hasConsent = true}), request(2, 11, {.isImported = true})};
    EXPECT_TRUE(writePendingMinimizedWindowsEnableRequests(defaults_, requests));
    ASSERT_TRUE(defaults_.object(kMinimizedWindowsPendingEnableRequestsKey)->asData());
    EXPECT_EQ(read(), requests);

    // Writing no requests stores the two bytes of an empty array and doesn't remove the key.
    EXPECT_TRUE(writePendingMinimizedWindowsEnableRequests(defaults_, {}));
    const std::optional<PlistValue> empty = defaults_.object(kMinimizedWindowsPendingEnableRequestsKey);
    ASSERT_TRUE(empty && empty->asData());
    EXPECT_EQ(std::string(empty->asData()->begin(), empty->asData()->end()), "[]");
    EXPECT_TRUE(read().empty());
    EXPECT_TRUE(capture.messages().empty());
}

} // namespace
} // namespace zelmar::testing
