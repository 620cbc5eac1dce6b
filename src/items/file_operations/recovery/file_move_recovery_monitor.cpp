/*
 * Scans the recovery registry in the background and hands the issues found to the receiver.
 * Setting the store starts the first scan, and mount notices ask for more through requestScan. Two
 * flags, touched only on the main executor, keep a single scan running.
 */
#include "items/file_operations/recovery/file_move_recovery_monitor.h"

#include "foundation/async/perform_on_queue.h"
#include "foundation/async/spawn.h"

#include <cerrno>

namespace zelmar {

void FileMoveRecoveryMonitor::setRecoveryStore(FileMoveRecoveryStore store, Uuid sessionID) {
    if (store_) {
        return;
    }
    store_ = std::move(store);
    sessionID_ = sessionID;
    // The connection is a member, so a strong capture would keep the monitor alive through itself.
    std::weak_ptr<FileMoveRecoveryMonitor> weak = weak_from_this();
    connections_.add(volumes_.notices().connect([weak](const platform::VolumeNotice& notice) {
        if (auto self = weak.lock(); self && notice.kind == platform::VolumeNoticeKind::didMount) {
            self->requestScan();
        }
    }));
    requestScan();
}

void FileMoveRecoveryMonitor::requestScan() {
    if (scanning_) {
        // Requests merge: three mounts during one scan lead to one more pass.
        scanRequested_ = true;
        return;
    }
    scanning_ = true;
    spawn(main_, scan(weak_from_this(), *store_, sessionID_, &background_));
}

Task<void> FileMoveRecoveryMonitor::scan(std::weak_ptr<FileMoveRecoveryMonitor> weak, FileMoveRecoveryStore store,
                                         Uuid session, Executor* background) {
    for (;;) {
        std::function<std::vector<FileTransferIssue>()> review = [store, session] {
            return store.recoveryIssues(session);
        };
        auto issues = co_await performOnQueue(background, review);
        // Locked only after the wait, so a monitor destroyed meanwhile drops the result.
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        self->deliver(std::move(issues));
        // Read after delivery, so a request made by the receiver itself also counts.
        if (!self->scanRequested_) {
            self->scanning_ = false;
            co_return;
        }
        self->scanRequested_ = false;
    }
}

void FileMoveRecoveryMonitor::deliver(std::vector<FileTransferIssue> issues) {
    if (!issues.empty()) {
        show_(std::move(issues));
    }
}

Expected<void, Error> FileMoveRecoveryMonitor::resolveRecoveryRecord(const Url& recordURL) const {
    if (!store_) {
        return unexpected(Error::posix(ENOENT));
    }
    return store_->retireRecord(recordURL);
}

} // namespace zelmar
