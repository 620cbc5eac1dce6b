/*
 * Keeps one state and at most one tracked task per asset, and chains the tasks so that each waits
 * for the one before it. A request passes from `requestRendering` through `renderTask` into
 * `renderAsset` and ends as an entry in `states_`, which `currentRendering` turns into an answer.
 * The coroutines that work on the object are static and hold a weak pointer: they drop the strong
 * one before they suspend and lock again afterwards, so a stop or the end of the object is
 * noticed. Export and clean-up join the same tasks by waiting for their handles.
 */
#include "items/customization/icons/composer/icon_composer_custom_icons.h"

#include "items/customization/templates/palette_template_document_error.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace zelmar {

namespace {

using Kind = IconComposerCustomIcons::AssetState::Kind;

IconComposerCustomIcons::AssetState assetState(Kind kind, std::optional<Url> folder = std::nullopt,
                                               std::string message = {}) {
    return {kind, std::move(folder), std::move(message)};
}

// Swallows cancellation as well as failure, so a broken predecessor does not break the chain.
// `renderTask` and `prepareExport` therefore check for their own cancellation again after such a
// wait.
Task<void> waitFor(TaskHandle<void> task) {
    try {
        co_await task;
    } catch (...) {
        // Whatever ended the task, waiting for it is over.
    }
}

} // namespace

// The constructor is private, so `make_shared` cannot be used. The object has to be owned by a
// shared pointer, because callbacks and tasks are built from `weak_from_this`.
std::shared_ptr<IconComposerCustomIcons> IconComposerCustomIcons::create(Environment environment) {
    return std::shared_ptr<IconComposerCustomIcons>(new IconComposerCustomIcons(std::move(environment)));
}

// No task can lock its weak pointer any more at this point, but the tasks still need cancelling
// and the support and appearance objects still need stopping.
IconComposerCustomIcons::~IconComposerCustomIcons() {
    stop();
}

void IconComposerCustomIcons::changed() const {
    didChange_.emit();
}

void IconComposerCustomIcons::start(std::optional<TaskHandle<void>> cleanup) {
    // A second start is ignored together with its `cleanup` argument.
    if (isStarted_) {
        return;
    }
    // Set before the calls below, because `requestRendering` and `installationDidChange` return at
    // once while it is false.
    isStarted_ = true;
    cleanup_ = std::move(cleanup);
    // The callback is stored in an object this one owns, so a strong capture would form a cycle
    // and the destructor would never run.
    environment_.support->didChange = [weak = weak_from_this()] {
        if (const std::shared_ptr<IconComposerCustomIcons> self = weak.lock()) {
            self->installationDidChange();
        }
    };
    // Another variant changes only the files of assets that have renderings to show.
    environment_.appearance->startObserving([weak = weak_from_this()] {
        const std::shared_ptr<IconComposerCustomIcons> self = weak.lock();
        if (self && std::any_of(self->states_.begin(), self->states_.end(), [](const auto& entry) {
                return entry.second.kind == Kind::complete || entry.second.kind == Kind::fallback;
            })) {
            self->changed();
        }
    });
    environment_.support->start();
    // `fallback` states survive a stop, so after a restart each of them asks for a current set
    // again.
    std::vector<CustomIconAssetReference> fallbacks;
    for (const auto& [reference, state] : states_) {
        if (state.kind == Kind::fallback) {
            fallbacks.push_back(reference);
        }
    }
    for (const CustomIconAssetReference& reference : fallbacks) {
        requestRendering(reference);
    }
}

void IconComposerCustomIcons::stop() {
    // A task made at revision 0 finds 1 here and gives up in `stillCurrent`, even when the object
    // has been started again in the meantime.
    ++revision_;
    isStarted_ = false;
    for (const auto& [reference, task] : tasks_) {
        task.cancel();
    }
    // `lastTask_` is kept on purpose: the first task after a restart still waits for the cancelled
    // one, and so does an export made while stopped.
    tasks_.clear();
    // A `rendering` entry without a task would answer "rendering" for good, since
    // `currentRendering` only asks for work when it finds no entry.
    std::erase_if(states_, [](const auto& entry) { return entry.second.kind == Kind::rendering; });
    environment_.support->stop();
    environment_.appearance->stopObserving();
}

IconComposerCustomIcons::State IconComposerCustomIcons::currentRendering(const CustomIconAssetReference& reference) {
    // Comes first because `prepareCleanup` erases the state: the asset would otherwise look
    // unknown, its request would be refused, and the answer would stay "rendering".
    if (discardedAssetIDs_.contains(reference.id)) {
        return {State::Kind::failed, {}, std::string(kCleared)};
    }
    const auto state = states_.find(reference);
    if (state == states_.end()) {
        // Asking is what starts the work. Before `start` the request is refused and stores
        // nothing, so a later call tries again.
        requestRendering(reference);
        return {State::Kind::rendering, {}, {}};
    }
    switch (state->second.kind) {
    case Kind::complete:
    case Kind::fallback:
        // The variant is read at each call, so a change of appearance needs only another file name
        // and no new rendering. Both kinds are stored with a folder, which makes the dereference
        // valid.
        return {State::Kind::ready,
                state->second.folder->appendingPathComponent(
                    environment_.appearance->currentVariant().renderingFileName(), DirectoryHint::notDirectory),
                {}};
    case Kind::failed:
        return {State::Kind::failed, {}, state->second.message};
    case Kind::rendering:
        break;
    }
    return {State::Kind::rendering, {}, {}};
}

void IconComposerCustomIcons::requestRendering(const CustomIconAssetReference& reference) {
    if (!isStarted_ || discardedAssetIDs_.contains(reference.id) || tasks_.contains(reference)) {
        return;
    }
    // Leaves an existing `fallback` entry alone, so the older pictures stay on show while the new
    // set is made.
    states_.try_emplace(reference, assetState(Kind::rendering));
    TaskHandle<void> task = spawn(*environment_.main, renderTask(weak_from_this(), revision_, lastTask_, reference));
    tasks_.emplace(reference, task);
    // For requests A, B, C in turn, B is given A's handle and C is given B's. The handle must be
    // replaced only after the new task has received the old one.
    lastTask_ = task;
}

void IconComposerCustomIcons::retryRendering(const CustomIconAssetReference& reference) {
    const auto state = states_.find(reference);
    if (state == states_.end()) {
        return;
    }
    // Without an exporter a new task would only end at the same fallback, so none is made.
    if (state->second.kind == Kind::fallback && environment_.support->isAvailable()) {
        requestRendering(reference);
    } else if (state->second.kind == Kind::failed) {
        // Only forgets the failure. The next `currentRendering` finds no entry and makes the new
        // task.
        states_.erase(state);
    }
}

std::shared_ptr<IconComposerCustomIcons>
IconComposerCustomIcons::stillCurrent(const std::weak_ptr<IconComposerCustomIcons>& weak, std::int64_t revision) {
    // The caller must let go of the returned pointer before it suspends, or the waiting task would
    // keep the object alive.
    std::shared_ptr<IconComposerCustomIcons> self = weak.lock();
    if (!self || !self->isStarted_ || self->revision_ != revision || currentTaskIsCancelled()) {
        return nullptr;
    }
    return self;
}

Task<void> IconComposerCustomIcons::renderTask(std::weak_ptr<IconComposerCustomIcons> weak, std::int64_t revision,
                                               std::optional<TaskHandle<void>> previous,
                                               CustomIconAssetReference reference) {
    if (previous) {
        co_await waitFor(*previous);
    }
    if (!stillCurrent(weak, revision)) {
        co_return;
    }
    co_await renderAsset(weak, revision, reference);
    // After a stop and restart, `tasks_` may hold a newer task for the same reference, so an
    // outdated one must not erase the entry. Erasing before `changed` lets a listener request the
    // asset again straight away.
    if (const std::shared_ptr<IconComposerCustomIcons> self = stillCurrent(weak, revision)) {
        self->tasks_.erase(reference);
        self->changed();
    }
}

Task<void> IconComposerCustomIcons::renderAsset(std::weak_ptr<IconComposerCustomIcons> weak, std::int64_t revision,
                                                CustomIconAssetReference reference) {
    std::shared_ptr<IconComposerCustomIcons> self = stillCurrent(weak, revision);
    if (!self) {
        co_return;
    }
    // A copy, because the support, render function and file system are used while no strong
    // pointer to the object is held.
    const Environment environment = self->environment_;
    if (const std::optional<TaskHandle<void>> cleanup = self->cleanup_) {
        self.reset();
        co_await waitFor(*cleanup);
        if (!stillCurrent(weak, revision)) {
            co_return;
        }
    }
    self.reset();
    const Url destination = environment.store->renderingDirectoryURL(reference, environment.majorVersion);
    const std::optional<IconComposerRenderings> found =
        co_await environment.store->findRenderings(reference, environment.majorVersion);
    self = stillCurrent(weak, revision);
    if (!self) {
        co_return;
    }
    std::optional<Url> fallback;
    // Both the folder and the rendering version must match. A set in the right folder with another
    // version is a `fallback`, and the render below then writes to that same folder.
    if (found && found->folder.path() == destination.path() &&
        found->renderSet.metadata.renderingVersion == IconComposerRenderSet::kCurrentRenderingVersion) {
        self->states_[reference] = assetState(Kind::complete, destination);
        co_return;
    }
    if (found) {
        fallback = found->folder;
        self->states_[reference] = assetState(Kind::fallback, found->folder);
        // Announced now so the older set appears before the long export; `renderTask` announces
        // the end separately.
        self->changed();
    }
    self.reset();
    const std::optional<Url> executable = co_await environment.support->resolvedExecutable();
    self = stillCurrent(weak, revision);
    if (!self) {
        co_return;
    }
    if (!executable) {
        // The `fallback` state is already stored, so a missing exporter is an error only for an
        // asset with nothing to show.
        if (fallback) {
            co_return;
        }
        const std::string message = std::string(kNotRendered) + environment.support->unavailableReason.get();
        Loggers::storage.error("%{public}s Asset %{public}s", message, reference.id.uuidString());
        self->states_[reference] = assetState(Kind::failed, {}, message);
        co_return;
    }
    self.reset();
    Expected<void, Error> rendered;
    try {
        rendered = co_await environment.render(environment.store->assetURL(reference), destination, *executable);
    } catch (const CancellationError&) {
        // The state is left alone: `stop` and `prepareCleanup`, which cancel these tasks, remove
        // the `rendering` entry themselves.
        co_return;
    }
    self = stillCurrent(weak, revision);
    if (!self) {
        co_return;
    }
    if (rendered) {
        self->states_[reference] = assetState(Kind::complete, destination);
        co_return;
    }
    // With an older set at hand, a failed render returns to it and the error text is not kept in
    // the state.
    self->states_[reference] = fallback ? assetState(Kind::fallback, *fallback)
                                        : assetState(Kind::failed, {}, rendered.error().localizedDescription());
    const Expected<platform::FileStatus, Error> status =
        environment.fileSystem->stat(executable->path(), platform::StatLinks::follow);
    // The failure may lie with the exporter itself. One execute bit is enough: mode 0755 masked
    // with 0111 leaves 0111 and goes on to `reverify`, while 0644 leaves 0 and disables the
    // support.
    if (!status || !S_ISREG(status->mode) || (status->mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        environment.support->disable(std::string(IconComposerSupport::kNoLongerInstalled));
        co_return;
    }
    self.reset();
    // The task stays in `tasks_` until this ends, so a request for the same asset meanwhile starts
    // nothing.
    co_await environment.support->reverify(*executable);
}

void IconComposerCustomIcons::installationDidChange() {
    if (!isStarted_ || !environment_.support->isAvailable()) {
        return;
    }
    bool removedFailure = false;
    std::vector<CustomIconAssetReference> fallbacks;
    for (auto state = states_.begin(); state != states_.end();) {
        if (state->second.kind == Kind::failed) {
            state = states_.erase(state);
            removedFailure = true;
            continue;
        }
        // Fallbacks are requested here because `currentRendering` answers "ready" for them and
        // never asks for work. Failures are only erased, and the next question about them starts a
        // task.
        if (state->second.kind == Kind::fallback) {
            fallbacks.push_back(state->first);
        }
        ++state;
    }
    for (const CustomIconAssetReference& reference : fallbacks) {
        requestRendering(reference);
    }
    if (removedFailure) {
        changed();
    }
}

Task<Expected<void, Error>> IconComposerCustomIcons::prepareForTemplateExport(References references) {
    // Not a coroutine itself: a member coroutine would keep a bare `this` across its suspensions,
    // while the static one holds a weak pointer. `prepareForAssetCleanup` does the same.
    return prepareExport(weak_from_this(), std::move(references));
}

Task<Expected<void, Error>> IconComposerCustomIcons::prepareExport(std::weak_ptr<IconComposerCustomIcons> weak,
                                                                   References references) {
    std::shared_ptr<IconComposerCustomIcons> self = weak.lock();
    if (!self) {
        co_return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
    }
    const Environment environment = self->environment_;
    if (const std::optional<TaskHandle<void>> cleanup = self->cleanup_) {
        self.reset();
        co_await waitFor(*cleanup);
    }
    self.reset();
    // References order by id first, which is the order of the ids' text.
    for (const CustomIconAssetReference& reference : references) {
        if (reference.format != CustomIconAssetFormat::icon) {
            continue;
        }
        checkCancellation();
        std::optional<TaskHandle<void>> wait;
        if ((self = weak.lock())) {
            if (self->isStarted_) {
                // The order matters: the first call drops an old failure, so the second finds no
                // entry and starts a task. If no task results, the lookup on disk decides at once.
                self->retryRendering(reference);
                self->currentRendering(reference);
                if (const auto task = self->tasks_.find(reference); task != self->tasks_.end()) {
                    wait = task->second;
                }
            } else {
                // Nothing new is requested while stopped, but the last task may still be ending.
                wait = self->lastTask_;
            }
            self.reset();
        }
        if (wait) {
            co_await waitFor(*wait);
        }
        checkCancellation();
        const std::optional<IconComposerRenderings> found =
            co_await environment.store->findRenderings(reference, environment.majorVersion);
        checkCancellation();
        self = weak.lock();
        const bool discarded = self && self->discardedAssetIDs_.contains(reference.id);
        self.reset();
        // The disk decides, not `states_`, so an older set is enough. A discarded asset fails even
        // if its files are still there.
        if (!found || discarded) {
            Loggers::storage.error("Cannot export Icon Composer asset without complete renderings: %{public}s",
                                   reference.id.uuidString());
            co_return unexpected(PaletteTemplateDocumentError::invalidRenderings().toError());
        }
    }
    co_return Expected<void, Error>{};
}

Task<void> IconComposerCustomIcons::prepareForAssetCleanup(CustomIconAssetReference removed, References inUse) {
    return prepareCleanup(weak_from_this(), std::move(removed), std::move(inUse));
}

Task<void> IconComposerCustomIcons::prepareCleanup(std::weak_ptr<IconComposerCustomIcons> weak,
                                                   CustomIconAssetReference removed, References inUse) {
    std::vector<TaskHandle<void>> cancelled;
    if (const std::shared_ptr<IconComposerCustomIcons> self = weak.lock()) {
        std::set<Uuid> kept;
        for (const CustomIconAssetReference& reference : inUse) {
            if (reference.format == CustomIconAssetFormat::icon) {
                kept.insert(reference.id);
            }
        }
        // Both maps count, since `installationDidChange` can erase a failed state whose task is
        // still running. With A, B and C known and only A in use, B and C are discarded.
        std::set<Uuid> known;
        for (const auto& [reference, state] : self->states_) {
            known.insert(reference.id);
        }
        for (const auto& [reference, task] : self->tasks_) {
            known.insert(reference.id);
        }
        if (removed.format == CustomIconAssetFormat::icon) {
            // Added even if it was never shown, so that a later question cannot start a rendering
            // of it.
            known.insert(removed.id);
        }
        std::set<Uuid> discarded;
        for (const Uuid& id : known) {
            if (!kept.contains(id)) {
                discarded.insert(id);
            }
        }
        // Recorded before the waits below, so no new task for these assets can start while the old
        // ones end.
        self->discardedAssetIDs_.insert(discarded.begin(), discarded.end());
        for (auto task = self->tasks_.begin(); task != self->tasks_.end();) {
            if (discarded.contains(task->first.id)) {
                task->second.cancel();
                cancelled.push_back(task->second);
                task = self->tasks_.erase(task);
            } else {
                ++task;
            }
        }
        std::erase_if(self->states_, [&discarded](const auto& entry) { return discarded.contains(entry.first.id); });
    }
    // The handles were copied out of the map and the strong pointer is gone by now, so waiting
    // neither depends on the object nor keeps it alive.
    for (const TaskHandle<void>& task : cancelled) {
        co_await waitFor(task);
    }
}

} // namespace zelmar
