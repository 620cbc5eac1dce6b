#include "platform/linux/preferences/file_preferences.h"

#include "platform/linux/preferences/preference_file.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace zelmar::platform::linux_host {

using Changes = std::vector<PreferenceChange>;

struct FilePreferences::DomainState : std::enable_shared_from_this<DomainState> {
    DomainState(std::string domainName, const std::filesystem::path& folder, MainExecutor& main,
                AtomicWriteOptions options, Executor* writerQueue, PlistReadHelpers readHelpers,
                std::chrono::milliseconds deadline)
        : name(std::move(domainName)), file(folder, name), mainExecutor(main), writeOptions(std::move(options)),
          writeDeadline(deadline), writer(writerQueue), readers(readHelpers) {
        if (!PreferenceFile::isValidDomainName(name)) {
            invalidName = Error::posix(EINVAL, "Not a valid preference domain name: " + name);
        }
    }

    // Reads the file and applies the pending keys on top; answers what changed for readers.
    Changes reloadLocked() {
        // Every writer replaces the file by rename, so an unchanged identity means nobody wrote it
        // since we last read or stored it, and `values` already holds its contents plus ours.
        // While this process replaces the file itself, what changes is its own doing; other writers'
        // changes are merged by the next reload.
        if (writing) {
            return {};
        }
        const std::optional<FileStamp> stamp = stampOf(file.path());
        if (stamp && knownStamp && *stamp == *knownStamp && !readError) {
            return {};
        }
        knownStamp = stamp;
        PlistDictionary next;
        Expected<PlistDictionary, Error> loaded =
            invalidName ? Expected<PlistDictionary, Error>(unexpected(*invalidName)) : file.load(readers);
        if (loaded) {
            readError.reset();
            next = std::move(*loaded);
        } else {
            noteReadErrorLocked(std::move(loaded).error());
        }
        for (const auto& [key, revision] : pendingKeys) {
            if (const PlistValue* value = values.find(key)) {
                next.set(key, *value);
            } else {
                next.erase(key);
            }
        }
        Changes changes = differences(values, next);
        values = std::move(next);
        return changes;
    }

    // Whether `key` holds `value` in memory and in the file as last read or stored: no write of
    // it is pending, and the file was read whole.
    bool holdsStoredLocked(std::string_view key, const std::optional<PlistValue>& value) const {
        if (pendingKeys.contains(key) || readError || invalidName || !knownStamp) {
            return false;
        }
        const PlistValue* current = values.find(key);
        return samePreferenceValue(current ? std::optional<PlistValue>(*current) : std::nullopt, value);
    }

    // Stores the merged values, first moving a damaged file aside; a failure keeps the keys
    // pending for the next write. One write runs at a time: a later one waits for it. The file
    // is written outside the lock, from a snapshot that shares the values' nodes, so readers and
    // writers of the values never wait for the disk.
    void storeLocked(std::unique_lock<std::mutex>& lock) {
        writeEnded.wait(lock, [this] { return !writing; });
        if (pendingKeys.empty()) {
            return;
        }
        if (readError) {
            if (Expected<void, Error> cleared = setAsideDamagedFileLocked(); !cleared) {
                failWriteLocked(std::move(cleared).error());
                return;
            }
        }
        const PlistDictionary snapshot = values;
        const std::uint64_t snapshotRevision = revision;
        writing = true;
        lock.unlock();
        Expected<void, Error> stored = file.store(snapshot, writeOptions, writeDeadline);
        const std::optional<FileStamp> stamp = stored ? stampOf(file.path()) : std::nullopt;
        lock.lock();
        writing = false;
        writeEnded.notify_all();
        if (stored) {
            // Keys changed again while the file was written stay pending for the next write.
            std::erase_if(pendingKeys, [&](const auto& pending) { return pending.second <= snapshotRevision; });
            writeError.reset();
            knownStamp = stamp;
        } else {
            failWriteLocked(std::move(stored).error());
            knownStamp.reset();
        }
    }

    // Stores now without a writer queue; with one, hands the store to it unless one is queued and
    // not yet started (that one takes the newest values when it starts).
    void requestStoreLocked(std::unique_lock<std::mutex>& lock) {
        if (writer == nullptr) {
            storeLocked(lock);
            return;
        }
        if (writeQueued || pendingKeys.empty()) {
            return;
        }
        writeQueued = true;
        writer->post([weak = weak_from_this()] {
            if (const std::shared_ptr<DomainState> state = weak.lock()) {
                state->runQueuedStore();
            }
        });
    }

    // The writer queue's turn: merges other writers' changes and stores, unless a flush already
    // took the queued store over.
    void runQueuedStore() {
        Changes changes;
        {
            std::unique_lock lock(mutex);
            if (!writeQueued) {
                return;
            }
            writeQueued = false;
            changes = reloadLocked();
            storeLocked(lock);
        }
        deliver(std::move(changes));
    }

    // A flush: takes over a queued store, waits for a running one and stores what is pending.
    void storeNowLocked(std::unique_lock<std::mutex>& lock) {
        writeQueued = false;
        storeLocked(lock);
    }

    // One line when reading starts to fail or fails for another reason, not one per attempt.
    void noteReadErrorLocked(Error error) {
        if (!readError || !(*readError == error)) {
            Loggers::storage.error("Could not read preferences %{public}s at %{public}s: %{public}@", name,
                                   file.path().string(), error);
        }
        readError = std::move(error);
    }

    // Makes way for a new file where a damaged one lies. The damaged one is kept beside it; a file
    // that cannot be read for a passing reason is never replaced.
    Expected<void, Error> setAsideDamagedFileLocked() {
        if (invalidName || !PreferenceFile::isDamage(*readError)) {
            return unexpected(*readError);
        }
        // Another writer may have replaced the damaged file since it was read; that one is not
        // ours to move, and the next reload reads it.
        if (stampOf(file.path()) != knownStamp) {
            return unexpected(*readError);
        }
        Expected<std::filesystem::path, Error> backup = file.setAside();
        if (!backup) {
            return unexpected(std::move(backup).error());
        }
        Loggers::storage.notice("Kept damaged preferences %{public}s as %{public}s", name, backup->string());
        readError.reset();
        setAsidePath = std::move(*backup);
        return {};
    }

    // What storage held before this run's writes, kept beside the file (PreferenceDomain::keepStoredForm).
    Expected<std::optional<StoredFormCopy>, Error> keepStoredFormLocked(std::unique_lock<std::mutex>& lock,
                                                                        bool evenIfRead) {
        // A running write would replace the file under the copy.
        writeEnded.wait(lock, [this] { return !writing; });
        if (invalidName) {
            return unexpected(*invalidName);
        }
        if (readError) {
            if (Expected<void, Error> cleared = setAsideDamagedFileLocked(); !cleared) {
                return unexpected(std::move(cleared).error());
            }
        }
        if (setAsidePath) {
            // Told as new once: a later load in this run finds it kept already.
            return StoredFormCopy{setAsidePath->string(), true, !std::exchange(setAsideAnswered, true)};
        }
        if (!evenIfRead || !knownStamp) {
            return std::optional<StoredFormCopy>();
        }
        if (stampOf(file.path()) != knownStamp) {
            return unexpected(
                Error::posix(ESTALE, "The preferences file changed since it was read", file.path().string()));
        }
        // Why it is kept is the caller's to log.
        Expected<PreferenceFile::Copy, Error> copy = file.keepCopy();
        if (!copy) {
            return unexpected(std::move(copy).error());
        }
        return StoredFormCopy{copy->path.string(), false, copy->isNew};
    }

    void failWriteLocked(Error error) {
        Loggers::storage.error("Could not write preferences %{public}s to %{public}s: %{public}@", name,
                               file.path().string(), error);
        writeError = std::move(error);
    }

    // The last chance before the process ends: what still cannot be written is named in the log.
    void storeBeforeQuittingLocked(std::unique_lock<std::mutex>& lock) {
        writeEnded.wait(lock, [this] { return !writing; });
        if (pendingKeys.empty()) {
            return;
        }
        reloadLocked();
        storeNowLocked(lock);
        if (pendingKeys.empty()) {
            return;
        }
        std::string keys;
        for (const auto& [key, revision] : pendingKeys) {
            keys += (keys.empty() ? "" : ", ") + key;
        }
        Loggers::storage.error("Quitting with unwritten preferences %{public}s (%{public}s) for %{public}s", name, keys,
                               file.path().string());
    }

    // The identity of one version of the file: a new inode for every atomic replacement.
    struct FileStamp {
        dev_t device;
        ino_t inode;
        off_t size;
        std::int64_t modifiedNanoseconds;
        bool operator==(const FileStamp&) const = default;
    };

    static std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        return FileStamp{info.st_dev, info.st_ino, info.st_size,
                         std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }

    static Changes differences(const PlistDictionary& before, const PlistDictionary& after) {
        Changes changes;
        for (const auto& [key, value] : before) {
            const PlistValue* now = after.find(key);
            if (now == nullptr || !(*now == value)) {
                changes.push_back({key, value, now ? std::optional<PlistValue>(*now) : std::nullopt});
            }
        }
        for (const auto& [key, value] : after) {
            if (!before.contains(key)) {
                changes.push_back({key, std::nullopt, value});
            }
        }
        return changes;
    }

    // Emits on the main thread, now when already there.
    void deliver(Changes changes) {
        if (changes.empty()) {
            return;
        }
        if (onMainThread()) {
            for (const PreferenceChange& change : changes) {
                changed.emit(change);
            }
            return;
        }
        mainExecutor.post([weak = weak_from_this(), changes = std::move(changes)]() mutable {
            if (const std::shared_ptr<DomainState> state = weak.lock()) {
                state->deliver(std::move(changes));
            }
        });
    }

    const std::string name;
    const PreferenceFile file;
    MainExecutor& mainExecutor;
    const AtomicWriteOptions writeOptions;
    const std::chrono::milliseconds writeDeadline;
    std::optional<Error> invalidName;

    // Where the file is written; none: on the thread that writes the values.
    Executor* const writer;
    const PlistReadHelpers readers;

    std::mutex mutex;
    PlistDictionary values;
    // The keys this process changed and has not stored yet, each with the revision of its last change.
    std::map<std::string, std::uint64_t, std::less<>> pendingKeys;
    std::uint64_t revision = 0;
    // A store is queued on the writer and not yet started.
    bool writeQueued = false;
    // A store is writing the file (outside the lock).
    bool writing = false;
    std::condition_variable writeEnded;
    std::optional<Error> readError;
    std::optional<Error> writeError;
    std::optional<FileStamp> knownStamp;
    // Where this run moved a damaged file, for whoever asks where it went, and whether anyone has.
    std::optional<std::filesystem::path> setAsidePath;
    bool setAsideAnswered = false;
    int batchDepth = 0;

    Signal<const PreferenceChange&> changed;
};

namespace {

class FilePreferenceDomain final : public PreferenceDomain {
public:
    explicit FilePreferenceDomain(std::shared_ptr<FilePreferences::DomainState> state) : state_(std::move(state)) {}

    const std::string& name() const override { return state_->name; }

    std::optional<PlistValue> copyValue(std::string_view key) const override {
        const std::lock_guard lock(state_->mutex);
        const PlistValue* value = state_->values.find(key);
        return value ? std::optional<PlistValue>(*value) : std::nullopt;
    }

    Expected<PlistDictionary, Error> copyAll() const override {
        const std::lock_guard lock(state_->mutex);
        if (state_->readError) {
            return unexpected(*state_->readError);
        }
        return state_->values;
    }

    void setValue(std::string_view key, std::optional<PlistValue> value) override {
        Changes changes;
        {
            std::unique_lock lock(state_->mutex);
            if (state_->holdsStoredLocked(key, value)) {
                // The file holds it already: writing it again would encode the whole file for
                // nothing (a settings file of megabytes, at every write of an unchanged domain).
                changes = state_->reloadLocked();
                if (state_->holdsStoredLocked(key, value)) {
                    lock.unlock();
                    state_->deliver(std::move(changes));
                    return;
                }
                // Another writer changed it since: this write puts it back on top, as any write.
            }
            const PlistValue* current = state_->values.find(key);
            std::optional<PlistValue> old = current ? std::optional<PlistValue>(*current) : std::nullopt;
            if (value) {
                state_->values.set(std::string(key), *value);
            } else {
                state_->values.erase(key);
            }
            state_->pendingKeys.insert_or_assign(std::string(key), ++state_->revision);
            if (!samePreferenceValue(old, value)) {
                changes.push_back({std::string(key), std::move(old), std::move(value)});
            }
            Changes merged = state_->reloadLocked();
            changes.insert(changes.end(), merged.begin(), merged.end());
            if (state_->batchDepth == 0) {
                state_->requestStoreLocked(lock);
            }
        }
        state_->deliver(std::move(changes));
    }

    // One file write for the whole batch: a store writing several keys rewrites the file once.
    void performBatch(const std::function<void()>& block) override {
        {
            const std::lock_guard lock(state_->mutex);
            ++state_->batchDepth;
        }
        struct EndBatch {
            FilePreferences::DomainState& state;
            ~EndBatch() {
                std::unique_lock lock(state.mutex);
                if (--state.batchDepth == 0) {
                    state.requestStoreLocked(lock);
                }
            }
        } endBatch{*state_};
        block();
    }

    Expected<void, Error> synchronize() override {
        Changes changes;
        Expected<void, Error> result;
        {
            std::unique_lock lock(state_->mutex);
            changes = state_->reloadLocked();
            state_->storeNowLocked(lock);
            if (state_->readError) {
                result = unexpected(*state_->readError);
            } else if (!state_->pendingKeys.empty() && state_->writeError) {
                result = unexpected(*state_->writeError);
            }
        }
        state_->deliver(std::move(changes));
        return result;
    }

    std::optional<Error> readError() const override {
        const std::lock_guard lock(state_->mutex);
        return state_->readError;
    }

    std::optional<StoredSize> storedSize() const override {
        const std::lock_guard lock(state_->mutex);
        // A file that cannot be read is replaced by the next write, which starts anew.
        const bool readable = state_->knownStamp && !state_->readError;
        return StoredSize{readable ? static_cast<std::uint64_t>(state_->knownStamp->size) : 0, kMaxPlistFileSize};
    }

    Expected<std::optional<StoredFormCopy>, Error> keepStoredForm(bool evenIfRead) override {
        std::unique_lock lock(state_->mutex);
        return state_->keepStoredFormLocked(lock, evenIfRead);
    }

    Connection observe(std::vector<std::string> keys, PreferenceObserveOptions options, Executor& executor,
                       ChangeCallback callback) override {
        ZELMAR_ASSERT_MAIN();
        // The slot owns the callback; queued deliveries hold it weakly, so none runs once the
        // connection is dropped.
        auto owned = std::make_shared<ChangeCallback>(std::move(callback));
        if (options.initial) {
            for (const std::string& key : keys) {
                (*owned)(PreferenceChange{key, std::nullopt, copyValue(key)});
            }
        }
        return state_->changed.connect([keys = std::move(keys), &executor, owned](const PreferenceChange& change) {
            if (!keys.empty() && std::find(keys.begin(), keys.end(), change.key) == keys.end()) {
                return;
            }
            executor.post([weak = std::weak_ptr<ChangeCallback>(owned), change] {
                if (const std::shared_ptr<ChangeCallback> target = weak.lock()) {
                    (*target)(change);
                }
            });
        });
    }

private:
    std::shared_ptr<FilePreferences::DomainState> state_;
};

} // namespace

FilePreferences::FilePreferences(std::filesystem::path folder, MainExecutor& mainExecutor,
                                 AtomicWriteOptions writeOptions, Executor* writer, PlistReadHelpers readers,
                                 std::chrono::milliseconds writeDeadline)
    : folder_(std::move(folder)), mainExecutor_(mainExecutor), writeOptions_(std::move(writeOptions)), writer_(writer),
      readers_(readers), writeDeadline_(writeDeadline) {}

FilePreferences::~FilePreferences() {
    watch_.reset();
    const std::lock_guard lock(mutex_);
    for (const auto& [name, state] : domains_) {
        std::unique_lock stateLock(state->mutex);
        state->storeBeforeQuittingLocked(stateLock);
    }
}

std::shared_ptr<PreferenceDomain> FilePreferences::domain(std::string_view name) {
    const std::lock_guard lock(mutex_);
    auto found = domains_.find(name);
    if (found == domains_.end()) {
        auto state = std::make_shared<DomainState>(std::string(name), folder_, mainExecutor_, writeOptions_, writer_,
                                                   readers_, writeDeadline_);
        if (!state->invalidName) {
            for (const std::filesystem::path& removed : state->file.removeStaleTemporaryFiles()) {
                Loggers::storage.notice("Removed stale temporary preferences file %{public}s", removed.string());
            }
        }
        {
            const std::lock_guard stateLock(state->mutex);
            state->reloadLocked();
        }
        found = domains_.emplace(std::string(name), std::move(state)).first;
    }
    return std::make_shared<FilePreferenceDomain>(found->second);
}

std::shared_ptr<PreferenceDomain> FilePreferences::suite(std::string_view name) {
    if (!PreferenceFile::isValidDomainName(name)) {
        return nullptr;
    }
    return domain(name);
}

void FilePreferences::refreshFromStorage() {
    ZELMAR_ASSERT_MAIN();
    std::vector<std::shared_ptr<DomainState>> states;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [name, state] : domains_) {
            states.push_back(state);
        }
    }
    for (const std::shared_ptr<DomainState>& state : states) {
        Changes changes;
        {
            std::unique_lock lock(state->mutex);
            changes = state->reloadLocked();
            state->requestStoreLocked(lock);
        }
        state->deliver(std::move(changes));
    }
}

bool FilePreferences::watchStorage(std::shared_ptr<DescriptorPoller> poller) {
    ZELMAR_ASSERT_MAIN();
    if (watch_) {
        return true;
    }
    std::error_code status;
    std::filesystem::create_directories(folder_, status);
    Expected<std::unique_ptr<FolderWatch>, Error> watch = FolderWatch::create(folder_);
    if (!watch) {
        return false;
    }
    watch_ = std::move(*watch);
    if (!watch_->start(
            mainExecutor_, [this] { refreshFromStorage(); }, std::move(poller))) {
        watch_.reset();
        return false;
    }
    return true;
}

} // namespace zelmar::platform::linux_host
