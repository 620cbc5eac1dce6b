/*
 * Checks which stored recovery journals for window minimization can be decoded, and that an
 * encoded record decodes to the same fields. The helpers build one complete journal and then
 * change or remove a single entry, so a refusal can be traced to that entry. Decoding is strict
 * about types, phases and the set of saved originals, but an unreadable identity of the replaced
 * Dock is dropped and logged while the rest of the record is kept.
 */
#include "dock/preferences/minimize/dock_minimization_journal.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// Each of the three keys says whether it was present, and only a present key carries a value. That
// keeps "was not set" apart from any real value, including the false saved for
// `minimize-to-application`.
PlistValue originals() {
    return PlistValue::dictionary({
        {"genie-speed", PlistValue::dictionary({{"present", false}})},
        {"mineffect", PlistValue::dictionary({{"present", true}, {"value", "scale"}})},
        {"minimize-to-application", PlistValue::dictionary({{"present", true}, {"value", false}})},
    });
}

// The defaults give a complete version 2 journal. The phase is plain text, so that tests can write
// phases that do not exist. For version 1 the callers also take out `liveUpdatePending`, which
// that form does not carry.
PlistDictionary journal(PlistValue version = PlistValue(2), std::string_view phase = "active") {
    PlistDictionary stored;
    stored.set("version", std::move(version));
    stored.set("transactionID", PlistValue("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    stored.set("originals", originals());
    stored.set("phase", PlistValue(phase));
    stored.set("reloadPending", PlistValue(false));
    stored.set("liveUpdatePending", PlistValue(false));
    return stored;
}

// Nothing as the value removes the key; any other value replaces or adds it. The journal is passed
// by value, so the caller's own is left as it was.
PlistDictionary with(PlistDictionary stored, std::string_view key, std::optional<PlistValue> value) {
    if (value) {
        stored.set(PlistString(key), std::move(*value));
    } else {
        stored.erase(key);
    }
    return stored;
}

PlistValue originalsWith(std::string_view key, std::optional<PlistValue> entry) {
    // The dictionary is copied within this statement because originals() returns a temporary that
    // is gone when the statement ends.
    PlistDictionary values = *originals().asDictionary();
    if (entry) {
        values.set(PlistString(key), std::move(*entry));
    } else {
        values.erase(key);
    }
    return PlistValue(std::move(values));
}

TEST(DockMinimizationJournal, DecodesOnlyCompleteJournalsOfKnownForms) {
    struct Case {
        std::string name;
        PlistDictionary stored;
        bool decodes;
    };
    // The version is compared as a number, so a real 2.0 passes, but the Boolean true does not
    // stand for version 1. The flags work the other way round: they must be Booleans, and 0 or 1
    // is refused. The originals must be exactly the three known keys: a fourth is refused just
    // like a missing one, and `present` has to agree with whether a value is there.
    const std::vector<Case> cases = {
        {"current form", journal(), true},
        {"version as a real 2.0", journal(PlistValue(2.0)), true},
        {"version 1 without the live flag", with(journal(PlistValue(1)), "liveUpdatePending", std::nullopt), true},
        {"version 3", journal(PlistValue(3)), false},
        {"version as a Boolean", journal(PlistValue(true)), false},
        {"version missing", with(journal(), "version", std::nullopt), false},
        {"version 2 without the live flag", with(journal(), "liveUpdatePending", std::nullopt), false},
        {"live flag as a number", with(journal(), "liveUpdatePending", PlistValue(0)), false},
        {"reload flag as the number 1", with(journal(), "reloadPending", PlistValue(1)), false},
        {"transaction not a UUID", with(journal(), "transactionID", PlistValue("nope")), false},
        {"unknown phase", with(journal(), "phase", PlistValue("finished")), false},
        {"phase in another case", with(journal(), "phase", PlistValue("Active")), false},
        {"a fourth original",
         with(journal(), "originals", originalsWith("autohide", PlistValue::dictionary({{"present", false}}))), false},
        {"genie-speed missing", with(journal(), "originals", originalsWith("genie-speed", std::nullopt)), false},
        {"absent entry with a value",
         with(journal(), "originals",
              originalsWith("genie-speed", PlistValue::dictionary({{"present", false}, {"value", 1}}))),
         false},
        {"present entry without a value",
         with(journal(), "originals", originalsWith("genie-speed", PlistValue::dictionary({{"present", true}}))),
         false},
        {"presence as a number",
         with(journal(), "originals", originalsWith("genie-speed", PlistValue::dictionary({{"present", 0}}))), false},
        {"an entry that is no dictionary",
         with(journal(), "originals", originalsWith("mineffect", PlistValue("genie"))), false},
        {"originals not a dictionary", with(journal(), "originals", PlistValue::array({})), false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(DockMinimizationRecord::decode(PlistValue(test.stored)).has_value(), test.decodes) << test.name;
    }
    EXPECT_FALSE(DockMinimizationRecord::decode(PlistValue("journal")).has_value());
}

TEST(DockMinimizationJournal, TheFirstFormTakesALiveChangeAsPendingWhileValuesWereBeingWritten) {
    // Version 1 has no live flag, so decoding derives it from the phase. Only `applying` and
    // `restoring` give true: a run that ended in one of them may have left a change in the Dock
    // that nobody confirmed.
    const std::vector<std::pair<std::string, bool>> phases = {
        {"preparing", false}, {"applying", true},  {"awaitingActivation", false},
        {"active", false},    {"restoring", true}, {"awaitingRestoration", false},
        {"idle", false},
    };
    for (const auto& [phase, pending] : phases) {
        const std::optional<DockMinimizationRecord> record = DockMinimizationRecord::decode(
            PlistValue(with(journal(PlistValue(1), phase), "liveUpdatePending", std::nullopt)));
        ASSERT_TRUE(record) << phase;
        EXPECT_EQ(record->liveUpdatePending, pending) << phase;
        EXPECT_EQ(rawValue(record->phase), phase);
    }
}

TEST(DockMinimizationJournal, InvalidReplacementEvidenceIsDroppedAndLogged) {
    LogCapture capture;
    const std::optional<DockMinimizationRecord> record = DockMinimizationRecord::decode(
        PlistValue(with(journal(), "restorationDockIdentity", PlistValue::dictionary({{"processIdentifier", "abc"}}))));
    // The record must survive the bad identity, because losing it would also lose the originals
    // needed for the restoration.
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->restorationDockIdentity);
    // The whole list for this category is compared, so a second message would fail the test as
    // well.
    EXPECT_EQ(capture.messages("dock"),
              std::vector<std::string>{"Invalid Dock replacement evidence in macOS minimization recovery journal"});
}

TEST(DockMinimizationJournal, EncodingAndDecodingGiveBackEveryField) {
    const Uuid boot = Uuid::random();
    const DockProcessIdentity dock{412, 1'700'000'000, 250, boot};
    // Both flags are true and both Dock identities are filled, so a field that encoding leaves out
    // comes back different instead of matching an empty default.
    DockMinimizationRecord record{Uuid::random(),
                                  *DockMinimizationSnapshot::decode(originals()),
                                  DockMinimizationPhase::awaitingRestoration,
                                  true,
                                  dock,
                                  true,
                                  LiveUpdateRecovery{boot, dock, std::nullopt}};
    const std::optional<DockMinimizationRecord> decoded = DockMinimizationRecord::decode(record.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);
    // The record is built without a version, so the 2 comes from encode() itself.
    EXPECT_EQ(record.encode().find("version")->asInt64(), 2);
    EXPECT_EQ(*record.encode().find("transactionID")->asString(), record.identifier.uuidString());
    EXPECT_EQ(decoded->snapshot.original("mineffect"), PlistValue("scale"));
    // An original that was absent reads as nothing, which tells a restoration to remove the key
    // instead of writing a value.
    EXPECT_EQ(decoded->snapshot.original("genie-speed"), std::nullopt);
}

TEST(DockMinimizationJournal, FailuresCarryTheTextsTheUserSees) {
    // The key passed as the second argument becomes part of the text; the two failures below take
    // none.
    EXPECT_EQ(minimizationError(DockMinimizationFailure::preferenceVerification, "mineffect").localizedDescription(),
              "Could not verify the macOS Dock preference mineffect.");
    EXPECT_EQ(minimizationError(DockMinimizationFailure::persistenceVerification).localizedDescription(),
              "Could not verify the saved macOS minimization recovery record.");
    EXPECT_EQ(minimizationError(DockMinimizationFailure::ownershipUnavailable).localizedDescription(),
              "Another copy of Zelmar Vek owns macOS window minimization. Quit that copy, then retry.");
}

} // namespace
} // namespace zelmar
