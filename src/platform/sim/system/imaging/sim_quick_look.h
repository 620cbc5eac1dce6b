#pragma once

// SimQuickLook: the simulated Mac's thumbnails, a table that tests fill and inspect.
//
// - An answer is looked up by the request's standardized path: a fault rule on
//   "QuickLook.generate" for the path fails the request; a row of the table answers its bitmap or
//   error; otherwise the item is drawn as the Finder would at the request's pixel size (size ×
//   scale): a volume gray, a folder blue (a deeper blue while it holds an entry), anything else
//   white, all opaque.
// - Completions run on the delivery executor (the World's main executor unless told otherwise, so
//   tests can give another one and see a missing hop), never inside the call.
// - `hold` keeps new requests pending until `releaseHeld` (the thumbnailer being slow); `cancel`
//   of a pending request answers the request-cancelled error, unless `finishBeforeCancel` is set,
//   when the finished bitmap arrives instead (the race the system has).
// - `requests` lists every request received, in order.
// Main thread only, except that the facility's own calls are safe from any thread.

#include "platform/system/quick_look.h"

#include "foundation/async/executors/executor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace zelmar::platform::sim {

class World;

class SimQuickLook final : public QuickLook {
public:
    using Answer = std::variant<ImageRepresentation, Error>;

    explicit SimQuickLook(World& world);

    RequestID generateBestRepresentation(const ThumbnailRequest& request, ThumbnailCompletion completion) override;
    void cancel(RequestID request) override;

    void setAnswer(const std::string& path, Answer answer);
    void setDeliveryExecutor(Executor& executor);
    void hold(bool holding);
    void finishBeforeCancel(bool finishes);
    // Delivers every held request, oldest first.
    void releaseHeld();
    std::size_t heldCount() const;
    std::vector<ThumbnailRequest> requests() const;

private:
    struct Pending {
        ThumbnailRequest request;
        ThumbnailCompletion completion;
    };

    Answer answerFor(const ThumbnailRequest& request) const;
    void deliver(ThumbnailCompletion completion, Answer answer);

    World& world_;
    mutable std::mutex mutex_;
    Executor* delivery_;
    std::map<std::string, Answer> answers_;
    std::map<RequestID, Pending> held_;
    std::vector<ThumbnailRequest> requests_;
    RequestID nextID_ = 1;
    bool holding_ = false;
    bool finishBeforeCancel_ = false;
};

} // namespace zelmar::platform::sim
