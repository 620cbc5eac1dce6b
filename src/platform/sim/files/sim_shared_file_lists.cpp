/*
 * Simulates a system library of shared file lists in memory. `loadFunctions` has to succeed before
 * `create` hands out lists, and `setTags` replaces the items and posts a signal to each observer
 * through the main executor. The factory and its lists share one State by shared pointer, so a
 * list stays usable after the factory is destroyed; the State's mutex guards everything in it.
 */
#include "platform/sim/files/sim_shared_file_lists.h"

#include <algorithm>

namespace zelmar::platform::sim {

// Observers are keyed by the address of their list, used for identity only. Each callback sits in
// a shared pointer so that a posted signal can refer to it weakly.
struct SimSharedFileLists::State {
    mutable std::mutex mutex;
    std::vector<SharedFileListItem> tags;
    bool failSnapshots = false;
    bool refuseLists = false;
    std::optional<std::string> libraryMissing;
    std::set<std::string> missingFunctions;
    std::optional<SharedFileListLoad> loaded;
    bool libraryOpen = false;
    // The observing lists' callbacks; a list removes its own.
    std::vector<std::pair<const void*, std::shared_ptr<std::function<void()>>>> observers;
};

namespace {

class SimSharedFileList final : public SharedFileList {
public:
    explicit SimSharedFileList(std::shared_ptr<SimSharedFileLists::State> state) : state_(std::move(state)) {}
    // Without this an entry would outlive its list, and a new list at the same address could be
    // taken for its owner.
    ~SimSharedFileList() override { removeObserver(); }

    std::optional<std::vector<SharedFileListItem>> copySnapshot() override {
        const std::lock_guard lock(state_->mutex);
        if (state_->failSnapshots) {
            return std::nullopt;
        }
        return state_->tags;
    }

    void addObserver(std::function<void()> onChange) override {
        const std::lock_guard lock(state_->mutex);
        // Adding twice keeps both callbacks, and each is signalled; `removeObserver` then drops
        // them together.
        state_->observers.emplace_back(this, std::make_shared<std::function<void()>>(std::move(onChange)));
    }

    void removeObserver() override {
        const std::lock_guard lock(state_->mutex);
        std::erase_if(state_->observers, [this](const auto& observer) { return observer.first == this; });
    }

private:
    std::shared_ptr<SimSharedFileLists::State> state_;
};

} // namespace

SimSharedFileLists::SimSharedFileLists(Executor& main) : main_(main), state_(std::make_shared<State>()) {}

SimSharedFileLists::~SimSharedFileLists() = default;

SharedFileListLoad SimSharedFileLists::loadFunctions() {
    const std::lock_guard lock(state_->mutex);
    // The first outcome, success or failure, is kept for good. Removing the library or a function
    // afterwards changes nothing, and repeats differ only in `firstLoad`.
    if (state_->loaded) {
        SharedFileListLoad again = *state_->loaded;
        again.firstLoad = false;
        return again;
    }
    SharedFileListLoad load{true, SharedFileListLoad::Failure::none, {}};
    if (state_->libraryMissing) {
        load.failure = SharedFileListLoad::Failure::library;
        load.detail = *state_->libraryMissing;
    } else {
        // Stops at the first missing name in the table's order, so with two functions missing only
        // the earlier is reported.
        for (const char* name : kSharedFileListFunctionNames) {
            if (state_->missingFunctions.contains(name)) {
                load.failure = SharedFileListLoad::Failure::function;
                load.detail = name;
                break;
            }
        }
        state_->libraryOpen = load.succeeded();
    }
    state_->loaded = load;
    return load;
}

std::unique_ptr<SharedFileList> SimSharedFileLists::create(const std::string& listType) {
    const std::lock_guard lock(state_->mutex);
    // A list needs an earlier successful load. Refusing affects new lists only; those already
    // handed out go on working.
    if (!state_->loaded || !state_->loaded->succeeded() || state_->refuseLists || listType != kProjectsItemsListType) {
        return nullptr;
    }
    return std::make_unique<SimSharedFileList>(state_);
}

void SimSharedFileLists::setTags(std::vector<SharedFileListItem> tags) {
    // Collected under the lock but posted after it is released: a callback that takes a snapshot
    // locks the same mutex, which would deadlock if an executor ran it at once.
    std::vector<std::weak_ptr<std::function<void()>>> observers;
    {
        const std::lock_guard lock(state_->mutex);
        state_->tags = std::move(tags);
        for (const auto& observer : state_->observers) {
            observers.push_back(observer.second);
        }
    }
    // A list removed before the signal arrives hears nothing.
    for (const std::weak_ptr<std::function<void()>>& observer : observers) {
        // The signal carries no items. After two quick `setTags` calls a callback may run twice
        // and find the second set both times.
        main_.post([observer] {
            // The shared pointer keeps the callback alive while it runs, even if it removes its
            // own observer.
            if (const std::shared_ptr<std::function<void()>> onChange = observer.lock()) {
                (*onChange)();
            }
        });
    }
}

void SimSharedFileLists::failSnapshots(bool fail) {
    const std::lock_guard lock(state_->mutex);
    state_->failSnapshots = fail;
}

void SimSharedFileLists::removeLibrary(std::string loaderError) {
    const std::lock_guard lock(state_->mutex);
    state_->libraryMissing = std::move(loaderError);
}

void SimSharedFileLists::removeFunction(std::string name) {
    const std::lock_guard lock(state_->mutex);
    state_->missingFunctions.insert(std::move(name));
}

void SimSharedFileLists::refuseLists(bool refuse) {
    const std::lock_guard lock(state_->mutex);
    state_->refuseLists = refuse;
}

bool SimSharedFileLists::libraryIsOpen() const {
    const std::lock_guard lock(state_->mutex);
    return state_->libraryOpen;
}

std::size_t SimSharedFileLists::observerCount() const {
    const std::lock_guard lock(state_->mutex);
    return state_->observers.size();
}

} // namespace zelmar::platform::sim
