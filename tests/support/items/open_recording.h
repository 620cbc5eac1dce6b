#pragma once

// An `open` for a FileOperations record in tests: tells `record` each URL at the call and answers
// `*refusal` when set, success otherwise.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar::test_support {

inline Task<Expected<void, Error>> openAnswer(std::optional<Error> refusal) {
    if (refusal) {
        co_return unexpected(std::move(*refusal));
    }
    co_return Expected<void, Error>();
}

inline std::function<Task<Expected<void, Error>>(Url)>
recordingOpen(std::function<void(const Url&)> record, std::shared_ptr<std::optional<Error>> refusal = nullptr) {
    return [record = std::move(record), refusal = std::move(refusal)](Url url) {
        record(url);
        return openAnswer(refusal ? *refusal : std::nullopt);
    };
}

} // namespace zelmar::test_support
