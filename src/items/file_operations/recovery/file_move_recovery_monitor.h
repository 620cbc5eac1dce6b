#pragma once

// FileMoveRecoveryMonitor: keeps the user told about replacements that an earlier run left
// unfinished. Once handed the recovery store (a second hand-over is ignored) it reviews the
// registry on the background queue, again after every volume mount (a record's items may live on
// the volume that just came back), and passes on every issue each scan finds: the receiver
// recognizes issues by `issueKey`, so a later scan can update what an open window shows. A scan
// requested while one runs makes that scan run once more instead of overlapping.
//
// `resolveRecoveryRecord` retires an issue's record when the user marks it as resolved; it blocks
// on the disk, and the issue window that asked reports its failure. Main executor only; coroutines hold the monitor
// weakly.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/observation/signal.h"
#include "items/file_operations/recovery/file_move_recovery_store.h"
#include "platform/files/volumes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class FileMoveRecoveryMonitor : public std::enable_shared_from_this<FileMoveRecoveryMonitor> {
public:
    using ShowIssues = std::function<void(std::vector<FileTransferIssue>)>;

    FileMoveRecoveryMonitor(Executor& main, Executor& background, platform::Volumes& volumes, ShowIssues show)
        : main_(main), background_(background), volumes_(volumes), show_(std::move(show)) {}

    void setRecoveryStore(FileMoveRecoveryStore store, Uuid sessionID);
    Expected<void, Error> resolveRecoveryRecord(const Url& recordURL) const;
    void stop() { connections_.clear(); }

private:
    void requestScan();
    static Task<void> scan(std::weak_ptr<FileMoveRecoveryMonitor> weak, FileMoveRecoveryStore store, Uuid session,
                           Executor* background);
    void deliver(std::vector<FileTransferIssue> issues);

    Executor& main_;
    Executor& background_;
    platform::Volumes& volumes_;
    ShowIssues show_;
    std::optional<FileMoveRecoveryStore> store_;
    Uuid sessionID_;
    bool scanning_ = false;
    bool scanRequested_ = false;
    ScopedConnections connections_;
};

} // namespace zelmar
