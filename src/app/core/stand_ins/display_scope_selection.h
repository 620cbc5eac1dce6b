#pragma once

// AccessibilityDisplayScopeSelection: applies a palette's running-application display scope behind
// the Accessibility permission the window-based scopes need. `all` applies at once (when it is not
// the current scope); any other scope becomes the palette's pending request, which applies on the
// next turn of the main executor when Accessibility is trusted, or else at the first
// `permissionsMayHaveChanged` that finds it trusted. A new request of a palette replaces its
// pending one; a request whose palette is gone by then (the reader yields nothing) is dropped.
// Main thread only.

#include "central/central_monitors.h"

#include "platform/system/permissions.h"

#include "foundation/async/executors/executor.h"
#include "foundation/logging/loggers.h"

#include <map>
#include <memory>
#include <set>

namespace zelmar::app::stand_in {

class AccessibilityDisplayScopeSelection final : public DisplayScopeSelection {
public:
    AccessibilityDisplayScopeSelection(std::shared_ptr<const platform::Permissions> permissions, Executor& mainExecutor)
        : permissions_(std::move(permissions)), mainExecutor_(mainExecutor), pending_(std::make_shared<Pending>()) {}

    void request(RunningApplicationDisplayScope scope, const Uuid& paletteID, Reader currentScope,
                 Applier apply) override {
        pending_->erase(paletteID);
        publishPending();
        const std::optional<RunningApplicationDisplayScope> current = currentScope();
        if (!current) {
            return;
        }
        if (scope == RunningApplicationDisplayScope::all) {
            if (*current != scope) {
                apply(scope);
            }
            return;
        }
        const std::uint64_t generation = ++generation_;
        pending_->insert_or_assign(paletteID, Request{scope, std::move(currentScope), std::move(apply), generation});
        publishPending();
        // The pending requests live as long as this selection, so a live one means a live selection.
        mainExecutor_.post([this, weak = std::weak_ptr<Pending>(pending_), paletteID, generation] {
            if (weak.lock()) {
                settle(paletteID, generation);
            }
        });
    }
    // Applies the pending requests once Accessibility is trusted.
    void permissionsMayHaveChanged() {
        std::vector<std::pair<Uuid, std::uint64_t>> waiting;
        for (const auto& [paletteID, request] : *pending_) {
            waiting.emplace_back(paletteID, request.generation);
        }
        for (const auto& [paletteID, generation] : waiting) {
            settle(paletteID, generation);
        }
    }

private:
    struct Request {
        RunningApplicationDisplayScope scope;
        Reader currentScope;
        Applier apply;
        std::uint64_t generation = 0;
    };
    using Pending = std::map<Uuid, Request>;

    void publishPending() {
        std::set<Uuid> paletteIDs;
        for (const auto& entry : *pending_) {
            paletteIDs.insert(entry.first);
        }
        setPendingPaletteIDs(std::move(paletteIDs));
    }

    void settle(const Uuid& paletteID, std::uint64_t generation) {
        const auto found = pending_->find(paletteID);
        if (found == pending_->end() || found->second.generation != generation ||
            !permissions_->isAccessibilityTrusted()) {
            return;
        }
        Request request = std::move(found->second);
        pending_->erase(found);
        publishPending();
        if (!request.currentScope()) {
            Loggers::app.debug("Dropping the display scope request of palette %{public}s: the palette is gone",
                               paletteID.uuidString());
            return;
        }
        request.apply(request.scope);
    }

    std::shared_ptr<const platform::Permissions> permissions_;
    Executor& mainExecutor_;
    std::shared_ptr<Pending> pending_;
    std::uint64_t generation_ = 0;
};

} // namespace zelmar::app::stand_in
