/*
 * Checks when the recovery monitor scans the registry and what it hands to its receiver. Records
 * left by the fixture's store are scanned under a different run's identifier, and the issues
 * arrive through a callback that appends each batch to a list. Scans run on the main loop, so a
 * test must drain it before looking at the list or counting registry listings.
 */
#include "items/file_operations/recovery/file_move_recovery_monitor.h"

#include "support/items/transfer_fixture.h"
#include "support/sim/notice_only_volumes.h"

#include <algorithm>

namespace zelmar {
namespace {

using test_support::NoticeOnlyVolumes;
using test_support::TransferFixture;

class FileMoveRecoveryMonitorTest : public TransferFixture {
protected:
    FileMoveRecoveryRecord leftBehind(const std::string& name) {
        write("src/" + name, "new");
        write("dst/" + name, "old");
        auto record = store_.prepare(url("src/" + name), url("dst/" + name));
        EXPECT_TRUE(record);
        return *record;
    }
    // Each scan lists the registry folder once, so counting these recorded calls counts the scans,
    // including those that find nothing.
    std::size_t registryListings() const {
        const auto calls = files_.calls();
        return static_cast<std::size_t>(
            std::count(calls.begin(), calls.end(), "listDirectory " + store_.root().path()));
    }

    NoticeOnlyVolumes volumes_;
    std::vector<std::vector<FileTransferIssue>> shown_;
    std::shared_ptr<FileMoveRecoveryMonitor> monitor_ = std::make_shared<FileMoveRecoveryMonitor>(
        main_, main_, volumes_, [this](std::vector<FileTransferIssue> issues) { shown_.push_back(std::move(issues)); });
    Uuid laterRun_ = Uuid::random();
};

TEST_F(FileMoveRecoveryMonitorTest, PassesOnEveryScanAndScansAgainAfterAMount) {
    const auto first = leftBehind("one.txt");
    monitor_->setRecoveryStore(store_, laterRun_);
    // Setting the same store and run again before the loop has run adds no second scan.
    monitor_->setRecoveryStore(store_, laterRun_);
    main_.runUntilIdle();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0][0].recoveryRecordURL, store_.recordURL(first));
    EXPECT_EQ(registryListings(), 1u);

    // The receiver recognizes the first issue again by its key; the monitor passes it on so that
    // an open window can take what the new scan found.
    const auto second = leftBehind("two.txt");
    volumes_.mount();
    main_.runUntilIdle();
    ASSERT_EQ(shown_.size(), 2u);
    ASSERT_EQ(shown_[1].size(), 2u);
    std::vector<Uuid> ids{shown_[1][0].id, shown_[1][1].id};
    EXPECT_NE(std::find(ids.begin(), ids.end(), first.id), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), second.id), ids.end());
}

TEST_F(FileMoveRecoveryMonitorTest, MountsDuringAScanRunItOnceMore) {
    monitor_->setRecoveryStore(store_, laterRun_);
    volumes_.mount();
    volumes_.mount();
    main_.runUntilIdle();
    // One listing is for the store and one for both mounts together; a scan per mount would make
    // three. With no records found, the receiver is not called at all.
    EXPECT_EQ(registryListings(), 2u);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(FileMoveRecoveryMonitorTest, MarkingAsResolvedRetiresTheRecord) {
    const auto record = leftBehind("one.txt");
    monitor_->setRecoveryStore(store_, laterRun_);
    main_.runUntilIdle();
    ASSERT_TRUE(monitor_->resolveRecoveryRecord(*shown_.at(0).at(0).recoveryRecordURL));
    EXPECT_FALSE(exists("registry/" + record.id.uuidString() + ".json"));
}

} // namespace
} // namespace zelmar
