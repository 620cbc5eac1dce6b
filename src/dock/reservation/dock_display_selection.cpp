#include "dock/reservation/dock_display_selection.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/exception_error.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

ZelmarVekDockDisplaySelection::ZelmarVekDockDisplaySelection(Executor& mainExecutor, Wait wait)
    : mainExecutor_(mainExecutor), wait_(std::move(wait)) {}

ZelmarVekDockDisplaySelection::~ZelmarVekDockDisplaySelection() {
    if (deadline_) {
        deadline_->cancel();
    }
}

void ZelmarVekDockDisplaySelection::cancelDwell() {
    ++generation_;
    if (deadline_) {
        deadline_->cancel();
    }
    deadline_.reset();
}

void ZelmarVekDockDisplaySelection::pointerMoved(Point pointer) {
    std::optional<platform::DisplayID> display;
    for (const DisplaySnapshot& snapshot : displays_) {
        if (snapshot.frame.contains(pointer)) {
            display = snapshot.directDisplayID;
            break;
        }
    }
    if (display == pointerDisplayID_) {
        return;
    }
    pointerDisplayID_ = display;
    cancelDwell();
    requestedDisplayID_.reset();
    if (!display || eligible_.size() < 2 || !eligible_.contains(*display)) {
        return;
    }
    deadline_ = spawn(mainExecutor_, dwell(weak_from_this(), generation_, *display, wait_));
}

Task<void> ZelmarVekDockDisplaySelection::dwell(std::weak_ptr<ZelmarVekDockDisplaySelection> weak, long long generation,
                                                platform::DisplayID display, Wait wait) {
    auto isCurrent = [&] {
        const auto selection = weak.lock();
        return selection && selection->generation_ == generation ? selection : nullptr;
    };
    try {
        co_await wait();
    } catch (const CancellationError&) {
        if (const auto selection = isCurrent()) {
            selection->deadline_.reset();
        }
        co_return;
    } catch (...) {
        if (const auto selection = isCurrent()) {
            selection->deadline_.reset();
        }
        Loggers::dock.error("Waiting for pointer display dwell failed: %{public}@",
                            errorOfException(std::current_exception()));
        co_return;
    }
    const auto selection = isCurrent();
    if (!selection) {
        co_return;
    }
    selection->deadline_.reset();
    if (currentTaskIsCancelled() || selection->pointerDisplayID_ != display ||
        !selection->eligible_.contains(display) || selection->eligible_.size() < 2) {
        co_return;
    }
    selection->requestedDisplayID_ = display;
    ++selection->requestRevision_;
    selection->changed_.emit();
}

void ZelmarVekDockDisplaySelection::update(std::optional<Uuid> paletteID, std::set<platform::DisplayID> eligible,
                                           std::vector<DisplaySnapshot> displays, Point pointer) {
    const bool changed = paletteID != paletteID_ || eligible != eligible_;
    paletteID_ = paletteID;
    eligible_ = std::move(eligible);
    displays_ = std::move(displays);
    if (changed) {
        cancelDwell();
        requestedDisplayID_.reset();
        pointerDisplayID_.reset();
    }
    pointerMoved(pointer);
}

void ZelmarVekDockDisplaySelection::clearRequest(std::optional<platform::DisplayID> ifEqualTo) {
    if (requestedDisplayID_ == ifEqualTo) {
        requestedDisplayID_.reset();
    }
}

void ZelmarVekDockDisplaySelection::reset() {
    cancelDwell();
    requestedDisplayID_.reset();
    pointerDisplayID_.reset();
    eligible_.clear();
    displays_.clear();
    paletteID_.reset();
}

} // namespace zelmar
