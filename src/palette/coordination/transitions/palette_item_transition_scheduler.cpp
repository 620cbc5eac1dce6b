/*
 * Gathers transition requests in a batch and starts them together inside one animation. Requests
 * come in directly or through the relays, which observe a model's presentation; the first one
 * spawns a task and later ones join the batch until that task flushes it. A flush takes the batch,
 * starts the transitions, lays the windows out and completes the same transitions when the
 * animation ends. Restoring a minimized window fills the same batch but flushes at once.
 */
#include "palette/coordination/transitions/palette_item_transition_scheduler.h"

#include "ui/animation/transaction.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "foundation/observation/observe.h"

#include <algorithm>

namespace zelmar {

namespace {

bool holdsCell(const std::vector<PalettePresentationItem>& items, const PalettePresentationItemID& cell) {
    return std::any_of(items.begin(), items.end(),
                       [&](const PalettePresentationItem& item) { return item.id == cell; });
}

} // namespace

std::shared_ptr<PaletteItemTransitionScheduler> PaletteItemTransitionScheduler::create(Services services) {
    // The constructor is private, so std::make_shared cannot call it; the object has to be owned
    // by a shared_ptr for weak_from_this to give usable pointers.
    return std::shared_ptr<PaletteItemTransitionScheduler>(new PaletteItemTransitionScheduler(std::move(services)));
}

PaletteItemTransitionScheduler::~PaletteItemTransitionScheduler() {
    if (task_) {
        task_->cancel();
    }
}

void PaletteItemTransitionScheduler::request(const PaletteInstanceID& instance, std::uint64_t generation) {
    const std::shared_ptr<PaletteModel> palette =
        services_.model->paletteModel(instance.paletteID, instance.displayRecordID);
    if (!palette) {
        return;
    }
    batch_.add(*palette, generation);
    // The batch may have refused the request. If it still holds others from a pause, a flush is
    // scheduled for them even so.
    if (batch_.isEmpty() || task_) {
        return;
    }
    task_ = spawn(*services_.mainExecutor, flushLater(weak_from_this()));
}

Task<void> PaletteItemTransitionScheduler::flushLater(std::weak_ptr<PaletteItemTransitionScheduler> weak) {
    // The strong reference keeps the scheduler alive until the flush has returned.
    const std::shared_ptr<PaletteItemTransitionScheduler> self = weak.lock();
    if (self && !currentTaskIsCancelled()) {
        // The handle goes before the flush: a request made during the flush would otherwise find a
        // task set and schedule none, and its transition would be left waiting.
        self->task_.reset();
        self->flush();
    }
    co_return;
}

void PaletteItemTransitionScheduler::flush() {
    // Returning before the batch is taken keeps the requests for a later flush.
    if (batch_.isEmpty() || services_.isPaused()) {
        return;
    }
    std::vector<PaletteItemTransitionBatch::Transition> transitions =
        batch_.takeTransitions(services_.model->paletteModels());
    if (transitions.empty()) {
        return;
    }
    const Signposter signposter(Loggers::windows);
    const SignpostIntervalState interval = signposter.beginInterval("Palette arrival batch");
    ui::withAnimation(
        ui::Animation::easeInOut(0.35),
        [&] {
            // The transitions start before the relayout, so the layout sees the started state and
            // both changes fall inside the animation.
            for (const PaletteItemTransitionBatch::Transition& transition : transitions) {
                transition.model->startItemTransition(transition.generation);
            }
            services_.relayout();
        },
        *services_.mainExecutor,
        [weak = weak_from_this(), transitions, interval, signposter] {
            // The captured transitions hold their models strongly, so they are completed even if
            // the scheduler is gone by then; reporting the end does need it.
            for (const PaletteItemTransitionBatch::Transition& transition : transitions) {
                transition.model->completeItemTransition(transition.generation);
            }
            if (const auto self = weak.lock(); self && self->services_.onBatchCompleted) {
                self->services_.onBatchCompleted();
            }
            signposter.endInterval("Palette arrival batch", interval);
        });
}

void PaletteItemTransitionScheduler::relayRequests(const PaletteInstanceID& instance,
                                                   const std::shared_ptr<PaletteModel>& model) {
    // The relay is stored in the scheduler, so a strong pointer in its closures would keep the
    // model alive until the relay is erased.
    const std::weak_ptr<PaletteModel> weakModel = model;
    const auto request = [weak = weak_from_this(), weakModel, instance] {
        const auto self = weak.lock();
        const auto palette = weakModel.lock();
        if (!self || !palette) {
            return;
        }
        // The generation is read when the change is handled, so the newest pending transition is
        // the one requested.
        if (const auto& pending = palette->itemTransitions().presentation(); pending && !pending->hasStarted) {
            self->request(instance, pending->generation);
        }
    };
    relays_.insert_or_assign(instance, observe(
                                           *services_.mainExecutor,
                                           [weakModel] {
                                               // The result is dropped on purpose: reading the
                                               // presentation is what makes observe watch it.
                                               if (const auto palette = weakModel.lock()) {
                                                   palette->itemTransitions().presentation();
                                               }
                                           },
                                           request));
}

bool PaletteItemTransitionScheduler::restoreIsPending(const ZelmarVekMinimizedWindowID& window) const {
    // While paused the answer is true without a look at the models.
    if (services_.isPaused()) {
        return true;
    }
    const PalettePresentationItemID cell = PalettePresentationItemID::minimizedWindow(window);
    const std::vector<std::shared_ptr<PaletteModel>>& models = services_.model->paletteModels();
    // A transition that has started still counts here, until its presentation is gone.
    return std::any_of(models.begin(), models.end(), [&cell](const std::shared_ptr<PaletteModel>& model) {
        return model->itemTransitions().presentation() && holdsCell(model->presentationItems(), cell);
    });
}

void PaletteItemTransitionScheduler::startRestore(const ZelmarVekMinimizedWindowID& window) {
    const PalettePresentationItemID cell = PalettePresentationItemID::minimizedWindow(window);
    for (const std::shared_ptr<PaletteModel>& model : services_.model->paletteModels()) {
        const auto& pending = model->itemTransitions().presentation();
        // The cell is among the present items but not among the target items, so this transition
        // is the one that removes it.
        if (pending && !pending->hasStarted && holdsCell(pending->items, cell) &&
            !holdsCell(pending->targetItems, cell)) {
            batch_.add(*model, pending->generation);
        }
    }
    // Flushes in the same turn, together with whatever else the batch holds; a batch task already
    // scheduled then finds the batch empty and does nothing. When paused, the requests stay in the
    // batch.
    flush();
}

} // namespace zelmar
