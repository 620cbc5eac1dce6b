#pragma once

// A QuickLook for tests that keeps every request until the test answers it, then completes it on
// the executor the test gives (a "foreign" one, so a missing hop to the main thread shows).

#include "platform/system/quick_look.h"

#include "foundation/async/executors/executor.h"

#include <map>
#include <vector>

namespace zelmar::test_support {

class HeldQuickLook final : public platform::QuickLook {
public:
    explicit HeldQuickLook(Executor& delivery) : delivery_(delivery) {}

    RequestID generateBestRepresentation(const platform::ThumbnailRequest& request,
                                         platform::ThumbnailCompletion completion) override {
        requests.push_back(request);
        pending_.emplace(nextID_, std::move(completion));
        return nextID_++;
    }
    void cancel(RequestID request) override { cancelled.push_back(request); }

    // Completes the oldest pending request with a square of `color`, `pixels` a side.
    void answer(int pixels, PremultipliedPixel color = {40, 40, 40, 255}) {
        complete(*ImageRepresentation::filled(pixels, pixels, color), std::nullopt);
    }
    void fail(Error error) { complete(std::nullopt, std::move(error)); }
    std::size_t pendingCount() const { return pending_.size(); }

    std::vector<platform::ThumbnailRequest> requests;
    std::vector<RequestID> cancelled;

private:
    void complete(std::optional<ImageRepresentation> bitmap, std::optional<Error> error) {
        auto oldest = pending_.begin();
        platform::ThumbnailCompletion completion = std::move(oldest->second);
        pending_.erase(oldest);
        delivery_.post([completion = std::move(completion), bitmap = std::move(bitmap),
                        error = std::move(error)]() mutable { completion(std::move(bitmap), std::move(error)); });
    }

    Executor& delivery_;
    std::map<RequestID, platform::ThumbnailCompletion> pending_;
    RequestID nextID_ = 1;
};

} // namespace zelmar::test_support
