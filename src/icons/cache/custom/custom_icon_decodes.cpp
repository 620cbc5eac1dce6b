/*
 * Runs each decode as a task that starts on the main executor, hops to the work executor to read
 * and decode, and comes back to deliver its answer. The map of pending decodes, touched on the
 * main side alone, decides whether an answer still counts: a task must find and remove its own
 * entry before it may call its finish. Tasks hold this object weakly and the loader strongly, so
 * destruction is not delayed by a decode that still needs the loader.
 */
#include "icons/cache/custom/custom_icon_decodes.h"

#include "foundation/async/cancellation.h"

#include <algorithm>

namespace zelmar {

std::shared_ptr<CustomIconDecodes> CustomIconDecodes::create(std::shared_ptr<const CustomIconImageLoader> loader,
                                                             Executor& main, Executor& work) {
    return std::shared_ptr<CustomIconDecodes>(new CustomIconDecodes(std::move(loader), main, work));
}

CustomIconDecodes::~CustomIconDecodes() {
    cancelAll();
}

void CustomIconDecodes::start(const CustomIconAssetReference& reference, const Url& file, Kind kind, int pixels,
                              Finish finish) {
    // The kind and size are part of the key, so "/a/b.icns" at 64 and at 128 pixels are two
    // decodes, "/a/b.icns#representation:64" and "/a/b.icns#representation:128".
    std::string key =
        file.path() + (kind == Kind::wholeImage ? "#image:" : "#representation:") + std::to_string(pixels);
    // For a key already pending the new finish is not kept; the one given first is the one that
    // runs.
    if (pending_.contains(key) || !loader_) {
        return;
    }
    TaskHandle<void> task =
        spawn(main_, run(weak_from_this(), loader_, &work_, file, kind, pixels, key, std::move(finish)));
    pending_.emplace(std::move(key), Pending{reference, std::move(task)});
}

bool CustomIconDecodes::isDecoding(const CustomIconAssetReference& reference) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& entry) { return entry.second.reference == reference; });
}

void CustomIconDecodes::cancelAll() {
    for (auto& [key, pending] : pending_) {
        pending.task.cancel();
    }
    pending_.clear();
}

Task<void> CustomIconDecodes::run(std::weak_ptr<CustomIconDecodes> weak,
                                  std::shared_ptr<const CustomIconImageLoader> loader, Executor* work, Url file,
                                  Kind kind, int pixels, std::string key, Finish finish) {
    if (currentTaskIsCancelled()) {
        co_return;
    }
    std::optional<Image> image = co_await decodeOnWorker(std::move(loader), work, std::move(file), kind, pixels);
    const std::shared_ptr<CustomIconDecodes> decodes = weak.lock();
    // Cancellation is tested before the erase: after a cancel the same key may have been started
    // again, and a stale task must not remove the new entry. Erasing before the finish lets the
    // finish start that key anew.
    if (!decodes || currentTaskIsCancelled() || decodes->pending_.erase(key) == 0) {
        co_return;
    }
    finish(std::move(image));
}

Task<std::optional<Image>> CustomIconDecodes::decodeOnWorker(std::shared_ptr<const CustomIconImageLoader> loader,
                                                             Executor* work, Url file, Kind kind, int pixels) {
    co_await resumeOn(*work);
    // The decode may have been cancelled while it waited in the queue, and this spares the file
    // read. The empty answer is not mistaken for a failed decode, because `run` tests cancellation
    // before calling the finish.
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return kind == Kind::wholeImage ? loader->loadCustomIconAsset(file, pixels)
                                       : loader->loadCustomIconImage(file, pixels);
}

} // namespace zelmar
