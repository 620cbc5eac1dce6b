#include "minimize/engine/zelmar_vek_minimization_own_windows.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace zelmar {

namespace {

using Phase = ZelmarVekMinimizationOperation::Phase;

// A window that the engine may follow: titled, numbered, shown or miniaturized, and the tab shown.
bool takesPart(const platform::MiniaturizableWindow& window) {
    return !window.isPanel && window.isMiniaturizable && window.number > 0 &&
           window.number <= std::numeric_limits<std::uint32_t>::max() && (window.isVisible || window.isMiniaturized) &&
           window.isSelectedInTabGroup;
}

Rect windowServerFrame(const Rect& frame, double mainHeight) {
    return Rect(frame.minX(), mainHeight - frame.maxY(), frame.width(), frame.height());
}

} // namespace

ZelmarVekMinimizationOwnWindows::~ZelmarVekMinimizationOwnWindows() {
    // A command still waiting when the engine goes is answered all the same: its caller may be
    // suspended on it.
    for (auto& [window, operation] : pending_) {
        if (operation.deadline) {
            operation.deadline->cancel();
        }
        if (operation.completion) {
            relay(std::exchange(operation.completion, nullptr), false);
        }
    }
}

void ZelmarVekMinimizationOwnWindows::focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion) {
    if (isOwn(window)) {
        const bool focused = focus(window);
        relay(std::move(completion), focused);
    } else {
        ports_.focusWindow(window, std::move(completion));
    }
}

bool ZelmarVekMinimizationOwnWindows::isOwn(const ZelmarVekMinimizedWindowID& window) const {
    return window.processIdentifier == environment_.ownProcess;
}

ZelmarVekMinimizationApplication ZelmarVekMinimizationOwnWindows::application() const {
    ZelmarVekMinimizationApplication own = ports_.ownApplication();
    own.pid = environment_.ownProcess;
    if (own.name.empty()) {
        own.name = "Zelmar Vek";
    }
    return own;
}

void ZelmarVekMinimizationOwnWindows::refresh() {
    platform::MiniaturizableWindows* windows = environment_.ownWindows;
    if (!state_.monitoring.isEnabled() || !windows) {
        return;
    }
    const ZelmarVekMinimizationApplication own = application();
    const double mainHeight = planning_.mainDisplayHeight();
    std::vector<ZelmarVekMinimizationWindowSnapshot> collected;
    for (const platform::MiniaturizableWindow& window : windows->windows()) {
        if (!takesPart(window)) {
            continue;
        }
        const platform::WindowNumber number = window.number;
        const auto known = ownIDs_.find(number);
        const auto reference = ownWindowReferences_.find(number);
        ZelmarVekMinimizedWindowID id;
        if (known != ownIDs_.end() && reference != ownWindowReferences_.end() && reference->second == window.instance) {
            id = known->second;
        } else {
            // A number given to another window object is another window.
            id = {own.pid, own.launchDate, static_cast<std::uint32_t>(number), Uuid::random()};
        }
        ownIDs_[number] = id;
        ownWindowReferences_[number] = window.instance;
        ZelmarVekMinimizationWindowSnapshot snapshot;
        snapshot.id = id;
        snapshot.application = own;
        snapshot.title = window.miniwindowTitle;
        snapshot.frame = windowServerFrame(window.frame, mainHeight);
        snapshot.isMinimized = window.isMiniaturized;
        if (window.miniaturizeButton && window.miniaturizeButton->frame) {
            snapshot.buttonFrame = windowServerFrame(*window.miniaturizeButton->frame, mainHeight);
        }
        snapshot.canMinimize = window.miniaturizeButton && !window.isMiniaturized &&
                               window.miniaturizeButton->isEnabled && !window.hasAttachedSheet;
        collected.push_back(snapshot);
        operations_.applySnapshot(snapshot);
    }
    std::unordered_set<ZelmarVekMinimizedWindowID> present;
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : collected) {
        present.insert(snapshot.id);
    }
    std::vector<ZelmarVekMinimizedWindowID> vanished;
    for (const auto& [window, snapshot] : state_.snapshots) {
        if (isOwn(window) && !present.contains(window)) {
            vanished.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : vanished) {
        forgetVanished(window);
    }
    ports_.setOwnWindows(collected, windows->keyWindow());
    operations_.publishDescriptors();
    for (const ZelmarVekMinimizationWindowSnapshot& snapshot : collected) {
        confirm(snapshot);
    }
}

void ZelmarVekMinimizationOwnWindows::forgetVanished(const ZelmarVekMinimizedWindowID& window) {
    const auto number = static_cast<platform::WindowNumber>(window.windowID);
    // The number may already belong to the window object that replaced this one.
    if (const auto known = ownIDs_.find(number); known != ownIDs_.end() && known->second == window) {
        ownIDs_.erase(known);
        ownWindowReferences_.erase(number);
    }
    if (std::optional<PendingOperation> pending = removePendingOperation(window); pending && pending->completion) {
        relay(std::exchange(pending->completion, nullptr), false);
    }
    operations_.endOperation(window);
    state_.snapshots.erase(window);
    operations_.forgetWindow(window);
}

void ZelmarVekMinimizationOwnWindows::sendNativeCommand(bool minimized, const ZelmarVekMinimizedWindowID& window,
                                                        bool focusOnRestore, Completion completion) {
    if (!completion) {
        completion = [](bool) {};
    }
    cancelPendingOperation(window);
    const auto operation = state_.operations.find(window);
    if (operation != state_.operations.end()) {
        operation->second.nativeCommandInFlight = true;
        if (!minimized && operation->second.phase == Phase::restoring) {
            operation->second.phase = Phase::restoringNative;
        }
    }
    if (!isOwn(window)) {
        sendToWorker(minimized, window, focusOnRestore, std::move(completion));
        return;
    }
    platform::MiniaturizableWindows* windows = environment_.ownWindows;
    const auto number = static_cast<platform::WindowNumber>(window.windowID);
    const auto known = ownIDs_.find(number);
    const auto reference = ownWindowReferences_.find(number);
    if (!windows || known == ownIDs_.end() || known->second != window || reference == ownWindowReferences_.end()) {
        if (operation != state_.operations.end()) {
            operation->second.nativeCommandInFlight = false;
        }
        relay(std::move(completion), false);
        return;
    }
    PendingOperation pending;
    pending.instance = reference->second;
    if (operation != state_.operations.end()) {
        pending.transactionToken = operation->second.token;
    }
    pending.minimized = minimized;
    pending.focusOnRestore = focusOnRestore;
    pending.completion = std::move(completion);
    pending.serial = ++serials_;
    pending.deadline = spawn(environment_.main, awaitConfirmation(self_, window, pending.serial));
    pending_[window] = std::move(pending);
    const bool sent = minimized ? windows->miniaturize(number) : windows->deminiaturize(number);
    if (!sent) {
        cancelPendingOperation(window);
        return;
    }
    refresh();
}

Task<bool> ZelmarVekMinimizationOwnWindows::awaitNativeCommand(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak,
                                                               bool minimized, ZelmarVekMinimizedWindowID window,
                                                               bool focusOnRestore) {
    const auto sendCommand = [&weak, minimized, &window, focusOnRestore](Continuation<bool> continuation) {
        const auto self = weak.lock();
        if (!self) {
            continuation.resume(false);
            return;
        }
        self->sendNativeCommand(minimized, window, focusOnRestore,
                                [continuation](bool confirmed) { continuation.resume(confirmed); });
    };
    co_return co_await withCheckedContinuation<bool>(sendCommand);
}

void ZelmarVekMinimizationOwnWindows::cancelPendingOperation(const ZelmarVekMinimizedWindowID& window) {
    if (std::optional<PendingOperation> pending = removePendingOperation(window); pending && pending->completion) {
        relay(std::exchange(pending->completion, nullptr), false);
    }
}

std::optional<ZelmarVekMinimizationOwnWindows::PendingOperation>
ZelmarVekMinimizationOwnWindows::removePendingOperation(const ZelmarVekMinimizedWindowID& window) {
    const auto found = pending_.find(window);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    PendingOperation pending = std::move(found->second);
    pending_.erase(found);
    if (pending.deadline) {
        pending.deadline->cancel();
    }
    const auto operation = state_.operations.find(window);
    if (operation != state_.operations.end() && std::optional(operation->second.token) == pending.transactionToken) {
        operation->second.nativeCommandInFlight = false;
    }
    return pending;
}

void ZelmarVekMinimizationOwnWindows::confirm(const ZelmarVekMinimizationWindowSnapshot& snapshot) {
    const auto found = pending_.find(snapshot.id);
    if (found == pending_.end()) {
        return;
    }
    const auto number = static_cast<platform::WindowNumber>(snapshot.id.windowID);
    const auto known = ownIDs_.find(number);
    const auto reference = ownWindowReferences_.find(number);
    if (known == ownIDs_.end() || known->second != snapshot.id || reference == ownWindowReferences_.end() ||
        reference->second != found->second.instance) {
        cancelPendingOperation(snapshot.id);
        return;
    }
    if (snapshot.isMinimized != found->second.minimized) {
        return;
    }
    std::optional<PendingOperation> pending = removePendingOperation(snapshot.id);
    if (!pending || pending->minimized != snapshot.isMinimized || !pending->completion) {
        return;
    }
    Completion completion = std::exchange(pending->completion, nullptr);
    if (!pending->minimized && pending->focusOnRestore && environment_.ownWindows) {
        environment_.ownWindows->makeKeyAndOrderFront(number);
    }
    relay(std::move(completion), true);
}

// Window tracking answers other applications' windows, on its own thread or at once; the answer
// comes in a later main-thread turn, which ends the command's flight for the operation it was for.
void ZelmarVekMinimizationOwnWindows::sendToWorker(bool minimized, const ZelmarVekMinimizedWindowID& window,
                                                   bool focusOnRestore, Completion completion) {
    std::optional<Uuid> token;
    if (const auto operation = state_.operations.find(window); operation != state_.operations.end()) {
        token = operation->second.token;
    }
    Executor* main = &environment_.main;
    const std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak = self_;
    auto answered = [main, weak, window, token, completion = std::move(completion)](bool outcome) {
        main->post([weak, window, token, completion, outcome] {
            if (const auto self = weak.lock(); self && token && self->state_.owns(window, *token)) {
                self->state_.operations.at(window).nativeCommandInFlight = false;
            }
            completion(outcome);
        });
    };
    ports_.setMinimized(minimized, window, focusOnRestore, std::move(answered));
}

void ZelmarVekMinimizationOwnWindows::relay(Completion completion, bool outcome) {
    environment_.main.post([completion = std::move(completion), outcome] { completion(outcome); });
}

bool ZelmarVekMinimizationOwnWindows::stillWaits(const std::weak_ptr<ZelmarVekMinimizationOwnWindows>& weak,
                                                 const ZelmarVekMinimizedWindowID& window, std::uint64_t serial) {
    const auto self = weak.lock();
    if (!self) {
        return false;
    }
    const auto found = self->pending_.find(window);
    return found != self->pending_.end() && found->second.serial == serial;
}

Task<void> ZelmarVekMinimizationOwnWindows::awaitConfirmation(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak,
                                                              ZelmarVekMinimizedWindowID window, std::uint64_t serial) {
    Clock* clock = nullptr;
    if (const auto self = weak.lock()) {
        clock = &self->environment_.clock;
    } else {
        co_return;
    }
    try {
        co_await sleepFor(*clock, kConfirmationDeadline);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        Loggers::windows.error("Waiting for owned window %{public}u native confirmation failed: %{public}s",
                               window.windowID, std::string(error.what()));
    }
    if (!stillWaits(weak, window, serial)) {
        co_return;
    }
    // The window may have changed without a notice: one last look.
    weak.lock()->refresh();
    if (!stillWaits(weak, window, serial)) {
        co_return;
    }
    Loggers::windows.error("Native minimized state confirmation timed out for owned window %{public}u",
                           window.windowID);
    weak.lock()->cancelPendingOperation(window);
}

void ZelmarVekMinimizationOwnWindows::handleNotice(platform::WindowNotice notice, platform::WindowNumber number,
                                                   std::uint64_t instance) {
    if (notice == platform::WindowNotice::willClose && number != 0) {
        std::vector<ZelmarVekMinimizedWindowID> closing;
        for (const auto& [window, pending] : pending_) {
            if (static_cast<platform::WindowNumber>(window.windowID) == number && pending.instance == instance) {
                closing.push_back(window);
            }
        }
        for (const ZelmarVekMinimizedWindowID& window : closing) {
            cancelPendingOperation(window);
        }
    }
    scheduleRefresh();
}

void ZelmarVekMinimizationOwnWindows::scheduleRefresh() {
    if (!state_.monitoring.isEnabled() || refreshScheduled_) {
        return;
    }
    refreshScheduled_ = true;
    // Spawned work runs in a later turn, after every notice of this one.
    spawn(environment_.main, runScheduledRefresh(self_));
}

Task<void> ZelmarVekMinimizationOwnWindows::runScheduledRefresh(std::weak_ptr<ZelmarVekMinimizationOwnWindows> weak) {
    if (const auto self = weak.lock()) {
        self->refreshScheduled_ = false;
        self->refresh();
        self->operations_.revalidateDestinations();
    }
    co_return;
}

bool ZelmarVekMinimizationOwnWindows::focus(const ZelmarVekMinimizedWindowID& window) {
    const auto number = static_cast<platform::WindowNumber>(window.windowID);
    const auto known = ownIDs_.find(number);
    if (!isOwn(window) || !environment_.ownWindows || known == ownIDs_.end() || known->second != window) {
        return false;
    }
    environment_.ownWindows->makeKeyAndOrderFront(number);
    return true;
}

void ZelmarVekMinimizationOwnWindows::clear() {
    std::vector<ZelmarVekMinimizedWindowID> waiting;
    for (const auto& [window, pending] : pending_) {
        waiting.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : waiting) {
        cancelPendingOperation(window);
    }
    ownIDs_.clear();
    ownWindowReferences_.clear();
    refreshScheduled_ = false;
}

} // namespace zelmar
