#include "dock/preferences/records/dock_recovery_records.h"

#include "support/foundation/log_contains.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const std::string kDelay = "lastAppliedMacOSDockAutoHideDelay";
const std::string kAutoHide = "savedMacOSDockAutoHide";

PreferenceOverride overrideAt(const std::string& recoveryKey) {
    return PreferenceOverride{"key", PlistValue(true), recoveryKey, CleanupPolicy::restoreOriginal, true};
}

PlistValue record(std::initializer_list<PlistDictionary::Entry> entries) {
    return PlistValue::dictionary(entries);
}

TEST(DockRecoveryRecords, ValidatesStoredRecordsAndAcceptsOlderDelayForms) {
    struct Case {
        const char* what;
        std::string recoveryKey;
        PlistValue stored;
        bool accepted;
        std::optional<PlistValue> value;
    };
    const Case cases[] = {
        {"a plain delay number", kDelay, PlistValue(0.5), true, PlistValue(0.5)},
        {"a plain number elsewhere", kAutoHide, PlistValue(0.5), false, std::nullopt},
        {"present without a value", kAutoHide, record({{"wasPresent", PlistValue(true)}}), false, std::nullopt},
        {"absent with a value", kAutoHide, record({{"wasPresent", PlistValue(false)}, {"value", PlistValue(true)}}),
         false, std::nullopt},
        {"wasPresent as a number", kAutoHide,
         record({{"wasPresent", PlistValue(std::int64_t{1})}, {"value", PlistValue(true)}}), false, std::nullopt},
        {"reloadPending as a number", kAutoHide,
         record({{"wasPresent", PlistValue(false)}, {"reloadPending", PlistValue(std::int64_t{1})}}), false,
         std::nullopt},
        {"a current record", kAutoHide, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(false)}}), true,
         PlistValue(false)},
        {"a delay of 100000", kDelay, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(100000.0)}}),
         false, std::nullopt},
        {"a negative delay", kDelay, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(-1.0)}}), false,
         std::nullopt},
        {"a Boolean delay", kDelay, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(true)}}), false,
         std::nullopt},
        {"a delay of 99999", kDelay, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(99999.0)}}), true,
         PlistValue(99999.0)},
        {"a delay of 0", kDelay, record({{"wasPresent", PlistValue(true)}, {"value", PlistValue(0.0)}}), true,
         PlistValue(0.0)},
        {"the older delay dictionary", kDelay, record({{"value", PlistValue(0.4)}, {"liveValue", PlistValue(0.6)}}),
         true, PlistValue(0.4)},
        {"the older delay dictionary without a second value", kDelay, record({{"value", PlistValue(0.4)}}), false,
         std::nullopt},
        {"applied values that are not a list", kAutoHide,
         record({{"wasPresent", PlistValue(false)}, {"appliedValues", PlistValue(true)}}), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto defaults = std::make_shared<TransientDefaultsBackend>();
        defaults->set(c.recoveryKey, c.stored);
        DockRecoveryRecords records(defaults);
        LogCapture logs;
        const std::optional<SavedPreference> read = records.savedPreference(overrideAt(c.recoveryKey));
        EXPECT_EQ(read.has_value(), c.accepted);
        EXPECT_EQ(defaults->object(c.recoveryKey).has_value(), c.accepted) << "an invalid record is removed";
        EXPECT_EQ(test_support::logContains(logs, "Discarding invalid macOS Dock recovery record at " + c.recoveryKey),
                  !c.accepted);
        if (read) {
            EXPECT_EQ(read->value, c.value);
            EXPECT_FALSE(read->originalMatchesOverride);
        }
        EXPECT_EQ(records.needsRecordSynchronization(), !c.accepted);
    }
}

TEST(DockRecoveryRecords, AnOlderRecordLosesItsRestoringKeyBeforeItIsJudged) {
    auto defaults = std::make_shared<TransientDefaultsBackend>();
    defaults->set(kAutoHide, record({{"wasPresent", PlistValue(false)}, {"restoring", PlistValue(true)}}));
    DockRecoveryRecords records(defaults);
    ASSERT_TRUE(records.savedPreference(overrideAt(kAutoHide)));
    EXPECT_FALSE(defaults->object(kAutoHide)->asDictionary()->contains("restoring"));
    EXPECT_TRUE(records.needsRecordSynchronization());
}

TEST(DockRecoveryRecords, AnInvalidDockIdentityIsDroppedAndTheRecordKept) {
    const Uuid boot = Uuid::random();
    const DockProcessIdentity identity{412, 1700000000, 999999, boot};
    ASSERT_EQ(DockProcessIdentity::decode(identity.dictionary()), identity);
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"processIdentifier", "0"}, {"startSeconds", "0"}, {"startMicroseconds", "1000000"}}) {
        SCOPED_TRACE(key);
        PlistValue damaged = identity.dictionary();
        damaged.asDictionary()->set(PlistString(key), PlistValue(text));
        auto defaults = std::make_shared<TransientDefaultsBackend>();
        defaults->set(kAutoHide, record({{"wasPresent", PlistValue(false)}, {"liveDockIdentity", damaged}}));
        DockRecoveryRecords records(defaults);
        LogCapture logs;
        const std::optional<SavedPreference> read = records.savedPreference(overrideAt(kAutoHide));
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->liveRecovery.dockIdentity);
        EXPECT_TRUE(test_support::logContains(logs, "Invalid liveDockIdentity in pending live Dock recovery record: "));
    }
    DockProcessIdentity otherBoot = identity;
    otherBoot.bootSessionIdentifier = Uuid::random();
    EXPECT_NE(otherBoot, identity) << "another boot session is another Dock run";
}

TEST(DockRecoveryRecords, ARecordThatCannotBeFlushedIsTakenBack) {
    class Unflushable final : public DefaultsBackend {
    public:
        std::optional<PlistValue> object(std::string_view key) const override { return inner.object(key); }
        void set(std::string_view key, std::optional<PlistValue> value) override { inner.set(key, std::move(value)); }
        void removeObject(std::string_view key) override { inner.removeObject(key); }
        bool synchronize() override { return false; }
        TransientDefaultsBackend inner;
    };
    auto defaults = std::make_shared<Unflushable>();
    const PlistValue earlier = record({{"wasPresent", PlistValue(false)}});
    defaults->set(kAutoHide, earlier);
    DockRecoveryRecords records(defaults);
    SavedPreference newer;
    newer.value = PlistValue(true);
    const Expected<void, Error> persisted = records.persist(newer.dictionary(), kAutoHide);
    ASSERT_FALSE(persisted);
    EXPECT_TRUE(persisted.error().is(kDockSettingsErrorDomain, 4));
    EXPECT_EQ(defaults->object(kAutoHide), earlier);
}

} // namespace
} // namespace zelmar
