/*
 * Takes each thumbnail request through the same path: it is logged, then either answered at once
 * or parked in held_ until cancel or releaseHeld takes it out. All of them end in deliver, which
 * posts the completion. A held request is answered by the rules and table in force at its release,
 * not at its arrival. Answering and delivering lock the mutex themselves, so callers let go of it
 * first.
 */
#include "platform/sim/system/imaging/sim_quick_look.h"

#include "platform/sim/files/world_volumes.h"
#include "platform/sim/world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace zelmar::platform::sim {

namespace {

// Rounds up, so 33.3 points at scale 2 make 67 pixels. Zero and negative sizes give 1, as do
// infinity and NaN. The clamp comes before the cast because converting a double outside the range
// of int is undefined.
int pixelsOf(double points, double scale) {
    const double pixels = std::ceil(points * scale);
    return std::isfinite(pixels) ? static_cast<int>(std::clamp(pixels, 1.0, double(kMaxImagePixels))) : 1;
}

// Looks no further than the first entry. A folder that cannot be read counts as empty.
bool holdsAnEntry(const std::filesystem::path& folder) {
    std::error_code status;
    const std::filesystem::directory_iterator entries(folder, status);
    return !status && entries != std::filesystem::directory_iterator();
}

} // namespace

SimQuickLook::SimQuickLook(World& world) : world_(world), delivery_(&world.mainExecutor()) {}

QuickLook::RequestID SimQuickLook::generateBestRepresentation(const ThumbnailRequest& request,
                                                              ThumbnailCompletion completion) {
    std::unique_lock lock(mutex_);
    // Numbers only grow, so the order of held_ by key is also the order of arrival, which
    // releaseHeld relies on.
    const RequestID id = nextID_++;
    requests_.push_back(request);
    if (holding_) {
        held_.emplace(id, Pending{request, std::move(completion)});
        return id;
    }
    lock.unlock();
    deliver(std::move(completion), answerFor(request));
    return id;
}

void SimQuickLook::cancel(RequestID request) {
    std::unique_lock lock(mutex_);
    auto found = held_.find(request);
    // Covers unknown requests and those already answered. A request made while not holding was
    // never in held_, so cancelling it does nothing and its answer still arrives.
    if (found == held_.end()) {
        return;
    }
    Pending pending = std::move(found->second);
    held_.erase(found);
    // Read while locked, since it is used after the unlock.
    const bool finishes = finishBeforeCancel_;
    lock.unlock();
    deliver(std::move(pending.completion),
            finishes ? answerFor(pending.request)
                     : Answer(quickLookError(QuickLookError::cancelled, "The thumbnail request was cancelled.")));
}

SimQuickLook::Answer SimQuickLook::answerFor(const ThumbnailRequest& request) const {
    const std::string path = request.url.standardized().path();
    // A fault comes before a row in the table, so a rule can fail a path that has a set answer.
    if (std::optional<FaultAction> fault = world_.faults().take("QuickLook.generate", path)) {
        return std::move(fault->error);
    }
    {
        const std::lock_guard lock(mutex_);
        if (auto row = answers_.find(path); row != answers_.end()) {
            return row->second;
        }
    }
    PremultipliedPixel color{255, 255, 255, 255};
    std::error_code status;
    // A volume root is also a directory, so this test has to come first.
    if (world_.volumes().volumeAt(path)) {
        color = {142, 142, 147, 255};
    } else if (std::filesystem::is_directory(path, status)) {
        color = holdsAnEntry(path) ? PremultipliedPixel{20, 110, 230, 255} : PremultipliedPixel{64, 156, 255, 255};
    }
    const int wide = pixelsOf(request.size.width, request.scale);
    const int high = pixelsOf(request.size.height, request.scale);
    std::optional<ImageRepresentation> bitmap = ImageRepresentation::filled(wide, high, color);
    if (!bitmap) {
        return quickLookError(QuickLookError::generationFailed, "The thumbnail could not be drawn.");
    }
    return *bitmap;
}

void SimQuickLook::deliver(ThumbnailCompletion completion, Answer answer) {
    Executor* delivery = nullptr;
    {
        const std::lock_guard lock(mutex_);
        delivery = delivery_;
    }
    // Mutable so that the answer can be moved into the completion, which gets either a bitmap or
    // an error, never both.
    delivery->post([completion = std::move(completion), answer = std::move(answer)]() mutable {
        if (ImageRepresentation* bitmap = std::get_if<ImageRepresentation>(&answer)) {
            completion(std::move(*bitmap), std::nullopt);
        } else {
            completion(std::nullopt, std::get<Error>(std::move(answer)));
        }
    });
}

void SimQuickLook::setAnswer(const std::string& path, Answer answer) {
    const std::lock_guard lock(mutex_);
    // The path is standardized just as answerFor does it; otherwise a row could be stored under a
    // key that no request looks up.
    answers_.insert_or_assign(Url::fileURL(path).standardized().path(), std::move(answer));
}

void SimQuickLook::setDeliveryExecutor(Executor& executor) {
    const std::lock_guard lock(mutex_);
    delivery_ = &executor;
}

void SimQuickLook::hold(bool holding) {
    const std::lock_guard lock(mutex_);
    // Turning holding off affects new requests only; those already held wait for releaseHeld or
    // cancel.
    holding_ = holding;
}

void SimQuickLook::finishBeforeCancel(bool finishes) {
    const std::lock_guard lock(mutex_);
    finishBeforeCancel_ = finishes;
}

void SimQuickLook::releaseHeld() {
    std::map<RequestID, Pending> held;
    {
        const std::lock_guard lock(mutex_);
        // Swapping empties held_ in one step and lets the loop run unlocked. Requests held
        // meanwhile wait for the next release.
        held.swap(held_);
    }
    for (auto& [id, pending] : held) {
        deliver(std::move(pending.completion), answerFor(pending.request));
    }
}

std::size_t SimQuickLook::heldCount() const {
    const std::lock_guard lock(mutex_);
    return held_.size();
}

std::vector<ThumbnailRequest> SimQuickLook::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace zelmar::platform::sim
