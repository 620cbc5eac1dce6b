/*
 * Builds the function pairs through which the takeover reaches its journal and its per-user lock.
 * Journal writes go to the defaults, are flushed and then compared with what reads back, so
 * success means the stored value matches. The lock's state lives in one shared object, which the
 * acquire and release functions both use.
 */
#include "dock/preferences/minimize/dock_minimization_ownership.h"

#include "dock/preferences/minimize/dock_minimization_journal.h"
#include "dock/preferences/records/dock_recovery_records.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

// Both functions share ownership of defaults, so the backend lives as long as either of them does.
DockMinimizationPersistence DockMinimizationPersistence::live(std::shared_ptr<DefaultsBackend> defaults) {
    DockMinimizationPersistence persistence;
    persistence.read = [defaults]() -> Expected<std::optional<PlistValue>, Error> {
        // The raw value is passed on without decoding; telling a damaged journal from a missing
        // one is left to the reader.
        return defaults->object(kMinimizationJournalKey);
    };
    persistence.write = [defaults](const PlistValue& journal) -> Expected<void, Error> {
        defaults->set(kMinimizationJournalKey, journal);
        // The journal must be on disk before the Dock is touched, so a power loss cannot keep a
        // Dock change without the record that undoes it.
        if (!defaults->synchronize()) {
            return unexpected(DockRecoveryRecords::persistenceError());
        }
        const std::optional<PlistValue> readBack = defaults->object(kMinimizationJournalKey);
        if (!readBack || *readBack != journal) {
            return unexpected(minimizationError(DockMinimizationFailure::persistenceVerification));
        }
        return {};
    };
    return persistence;
}

// The user identifier keeps users who share a temporary folder apart: user 501 gets a name ending
// in ".501.lock", user 502 another file.
std::string DockMinimizationProcessLock::path(const std::filesystem::path& folder, unsigned userIdentifier) {
    return (folder / ("com.tormel.ZelmarVek.minimization." + std::to_string(userIdentifier) + ".lock")).string();
}

Expected<bool, Error> DockMinimizationProcessLock::acquire() {
    // Acquiring again while the lock is held succeeds without touching the file. Calls are not
    // counted, so a single release gives the lock up.
    if (lock_) {
        return true;
    }
    Expected<std::optional<platform::FileLock>, Error> locked = files_->lockFile(path_);
    if (!locked) {
        return unexpected(locked.error());
    }
    // An empty result means the lock is taken elsewhere, which is a normal answer and kept apart
    // from an error.
    if (!*locked) {
        return false;
    }
    lock_ = std::move(*locked);
    return true;
}

void DockMinimizationProcessLock::release() {
    if (!lock_) {
        return;
    }
    // A failed close is logged and not reported to the caller; lock_ is emptied either way, so
    // isHeld turns false and a later acquire tries the file again.
    if (Expected<void, Error> closed = lock_->release(); !closed) {
        Loggers::dock.error("Could not close minimization ownership descriptor: %{public}d",
                            static_cast<int>(closed.error().code));
    }
    lock_.reset();
}

DockMinimizationOwnership DockMinimizationOwnership::of(std::shared_ptr<DockMinimizationProcessLock> lock) {
    return DockMinimizationOwnership{[lock] { return lock->acquire(); }, [lock] { lock->release(); }};
}

} // namespace zelmar
