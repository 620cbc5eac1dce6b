/*
 * Checks the plain values that describe a running application, and the signpost line written from
 * them. The tests build identities, serial numbers, provenance, types and descriptors, then
 * compare them, hash them, send them through the keyed coders or read their descriptions. Much of
 * the checking turns on the difference between an absent value and a default or empty one. The
 * last two tests emit descriptor events into a log capture, which has to exist before the event is
 * written.
 */
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/iso8601.h"
#include "foundation/logging/log_sink.h"
#include "foundation/logging/loggers.h"
#include "model/applications/running_application_descriptor.h"
#include "model/customization/running_application_customization_provenance.h"
#include "running/monitor/descriptor_signpost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Largest value one half of a serial number can hold. Widened to 64 bits and raised by one, it
// gives 4294967296, the first value that decoding must refuse.
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// Builds an identity with serial number and workspace identifier absent by default, so a test
// spells out only the parts it is about.
RunningApplicationIdentity identity(std::optional<std::string> bundle, std::int32_t pid,
                                    std::optional<RunningApplicationSerialNumber> serial = std::nullopt,
                                    std::optional<Uuid> workspace = std::nullopt) {
    return {std::move(bundle), pid, serial, workspace};
}

TEST(RunningApplicationIdentity, EveryFieldTellsIdentitiesApart) {
    const Uuid workspace = Uuid::random();
    const RunningApplicationIdentity base = identity("com.example.Mail", 40, RunningApplicationSerialNumber{0, 7});
    // Each entry departs from the base in a single field, so a comparison that skipped that field
    // would call the two equal. The first differs only in the case of one letter, which pins
    // identity comparison as case sensitive, unlike the matching of registry records to
    // applications.
    const std::vector<RunningApplicationIdentity> others = {
        identity("com.example.mail", 40, RunningApplicationSerialNumber{0, 7}),
        identity(std::nullopt, 40, RunningApplicationSerialNumber{0, 7}),
        identity("com.example.Mail", 41, RunningApplicationSerialNumber{0, 7}),
        identity("com.example.Mail", 40, std::nullopt),
        identity("com.example.Mail", 40, RunningApplicationSerialNumber{1, 7}),
        identity("com.example.Mail", 40, RunningApplicationSerialNumber{0, 7}, workspace),
    };
    std::unordered_set<RunningApplicationIdentity> table{base};
    for (const RunningApplicationIdentity& other : others) {
        EXPECT_NE(base, other);
        table.insert(other);
    }
    // Six variants plus the base make seven entries. The loop compares each variant with the base
    // only, so this count is what shows that no two variants equal each other.
    EXPECT_EQ(table.size(), others.size() + 1);
    // Looks up a separately built equal value, which succeeds only if equal identities also hash
    // alike.
    EXPECT_TRUE(table.contains(identity("com.example.Mail", 40, RunningApplicationSerialNumber{0, 7})));
}

TEST(RunningApplicationIdentity, AnAbsentFieldHashesApartFromAPresentDefault) {
    const std::hash<RunningApplicationIdentity> hash;
    // An absent bundle identifier and an empty one are different identities, so the hash has to
    // take in whether a field is present and not just its contents. The next check asks the same
    // of a serial number whose halves are default values.
    EXPECT_NE(hash(identity(std::nullopt, -1)), hash(identity("", -1)));
    EXPECT_NE(hash(identity(std::nullopt, -1)), hash(identity(std::nullopt, -1, RunningApplicationSerialNumber{})));
}

TEST(RunningApplicationSerialNumber, BothHalvesAtTheirLargestRoundTrip) {
    const RunningApplicationSerialNumber serial{kMax, kMax};
    const PlistValue stored = encodePlist(serial);
    ASSERT_TRUE(stored.isDictionary());
    // Exactly two entries are allowed, so an additional stored key would fail here even if
    // decoding ignored it.
    EXPECT_EQ(stored.asDictionary()->size(), 2u);
    EXPECT_EQ(decodePlist<RunningApplicationSerialNumber>(stored), serial);
}

TEST(RunningApplicationSerialNumber, DecodingFailsWithoutAHalfOrOutsideItsRange) {
    // In order: the low half missing, the high half missing, a negative half, a half one above the
    // 32-bit limit, and a half stored as text. Each must throw; a value that wrapped or was
    // converted would name a different application.
    const std::vector<PlistValue> damaged = {
        PlistDictionary{{"highPart", 1}},
        PlistDictionary{{"lowPart", 1}},
        PlistDictionary{{"highPart", 1}, {"lowPart", -1}},
        PlistDictionary{{"highPart", std::uint64_t{kMax} + 1}, {"lowPart", 1}},
        PlistDictionary{{"highPart", 1}, {"lowPart", "2"}},
    };
    for (const PlistValue& value : damaged) {
        EXPECT_THROW(decodePlist<RunningApplicationSerialNumber>(value), DecodingError);
    }
}

TEST(RunningApplicationSerialNumber, ProvenanceWritesTheSerialNumberOnlyWhenPresent) {
    RunningApplicationCustomizationProvenance provenance{12, RunningApplicationSerialNumber{3, 4}, std::nullopt,
                                                         "/Applications/Mail.app"};
    PlistValue stored = encodePlist(provenance);
    const PlistValue* serial = stored.asDictionary()->find("applicationSerialNumber");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(decodePlist<RunningApplicationSerialNumber>(*serial), (RunningApplicationSerialNumber{3, 4}));
    EXPECT_EQ(decodePlist<RunningApplicationCustomizationProvenance>(stored), provenance);

    // The same object is encoded again without its serial number. The key has to vanish, not stay
    // behind with a placeholder, since a reader takes a missing key to mean absent.
    provenance.applicationSerialNumber.reset();
    stored = encodePlist(provenance);
    EXPECT_FALSE(stored.asDictionary()->contains("applicationSerialNumber"));
}

TEST(RunningApplicationSerialNumber, DescriptionIsBothHalvesInDecimal) {
    EXPECT_EQ((RunningApplicationSerialNumber{0, 7}).description(), "ASN 0:7");
    // The high half is at its limit to show that it prints as unsigned; a signed 32-bit conversion
    // would give -1.
    EXPECT_EQ((RunningApplicationSerialNumber{kMax, 12}).description(), "ASN 4294967295:12");
}

TEST(RunningApplicationType, RegistryValuesMapExactly) {
    struct Case {
        std::optional<std::string> value;
        RunningApplicationType expected;
        std::string description;
    };
    // Only the exact registry spelling selects a known type. Lowercase "foreground" therefore
    // becomes an unknown type that keeps its text, and a missing value becomes an unknown type
    // described with empty quotes. The last case shows that quotes and backslashes are escaped in
    // the description but stay as they were in the value.
    const std::vector<Case> cases = {
        {"Foreground", RunningApplicationType::foreground(), "foreground"},
        {"BackgroundOnly", RunningApplicationType::backgroundOnly(), "backgroundOnly"},
        {"UIElement", RunningApplicationType::userInterfaceElement(), "userInterfaceElement"},
        {"foreground", RunningApplicationType::unknown("foreground"), R"(unknown("foreground"))"},
        {std::nullopt, RunningApplicationType::unknown(), R"(unknown(""))"},
        {R"(Odd "quoted" \type)", RunningApplicationType::unknown(R"(Odd "quoted" \type)"),
         R"(unknown("Odd \"quoted\" \\type"))"},
    };
    for (const Case& test : cases) {
        const RunningApplicationType type = RunningApplicationType::fromRegistryValue(test.value);
        EXPECT_EQ(type, test.expected) << test.description;
        EXPECT_EQ(type.description(), test.description);
    }
    // The kept text takes part in equality, so two unrecognized types with different text are not
    // interchangeable.
    EXPECT_NE(RunningApplicationType::unknown("a"), RunningApplicationType::unknown("b"));
}

TEST(RunningApplicationDescriptor, AttentionChangesOnlyWithItsFields) {
    RunningApplicationDescriptor published;
    published.id = identity("com.example.Mail", 40);
    published.localizedName = "Mail";
    const Uuid request = Uuid::random();
    published.attention = {request, true};

    RunningApplicationDescriptor same = published;
    // The state is built anew from the same request identifier, so equality has to rest on the
    // field values.
    same.attention = RunningApplicationAttentionState{request, true};
    EXPECT_EQ(same, published);

    RunningApplicationDescriptor renewed = published;
    // Only the request identifier changes while the request stays active, so a repeated request
    // still counts as a change to the descriptor.
    renewed.attention.requestID = Uuid::random();
    EXPECT_NE(renewed, published);

    RunningApplicationDescriptor ended = published;
    ended.attention.isRequested = false;
    EXPECT_NE(ended, published);
}

TEST(RunningApplicationDescriptor, LiveProcessIdentifierNeedsALiveProcess) {
    RunningApplicationDescriptor descriptor;
    descriptor.id = identity("com.example.Mail", 40);
    // The identity already holds process 40, yet the result is -1 until the live flag is set.
    // Callers must not take the identifier from the identity when they need a running process.
    EXPECT_EQ(descriptor.liveProcessIdentifier(), -1);
    descriptor.hasLiveProcess = true;
    EXPECT_EQ(descriptor.liveProcessIdentifier(), 40);
}

TEST(DescriptorSignpost, WritesEveryFieldAndStandInsForMissingOnes) {
    LogCapture capture;
    const Signposter signposter(Loggers::app);

    RunningApplicationDescriptor bare;
    // Leaves out bundle identifier, serial number and launch date. The expected line fills them
    // with "unknown", "0:0" and -1.000000, so the fields keep their places in the text.
    bare.id = identity(std::nullopt, 12);
    emitDescriptorSignpostEvent("Application observed", bare, signposter);

    RunningApplicationDescriptor full;
    full.id = identity("com.example.Mail", 40, RunningApplicationSerialNumber{1, 2});
    // A fractional date shows the six-decimal format: 100.5 is written as 100.500000.
    full.launchDate = dateFromSecondsSinceReferenceDate(100.5);
    full.isLaunching = true;
    emitDescriptorSignpostEvent("Application removed", full, signposter);

    // MatchesRegex has to match the whole line, so extra text at either end fails. The signpost
    // identifier is matched as any run of digits because its value is not fixed by the test.
    EXPECT_THAT(capture.lines(),
                ElementsAre(MatchesRegex("debug \\[co.orvento.Zelmar:app\\] signpost event \"Application observed\" "
                                         "id [0-9]+: Bundle unknown, PID 12, ASN 0:0, launch date -1.000000, "
                                         "launching false"),
                            MatchesRegex("debug \\[co.orvento.Zelmar:app\\] signpost event \"Application removed\" "
                                         "id [0-9]+: Bundle com.example.Mail, PID 40, ASN 1:2, launch date "
                                         "100.500000, launching true")));
}

TEST(DescriptorSignpost, WritesNothingWhileSignpostsAreOff) {
    // Signpost events are written at debug level, as the lines expected in the preceding test
    // show, so a capture that starts at info must stay empty.
    LogCapture capture(LogLevel::info);
    RunningApplicationDescriptor descriptor;
    emitDescriptorSignpostEvent("Application observed", descriptor, Signposter(Loggers::app));
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace zelmar
