#pragma once

// ShortcutArtworkCache: PNG artwork of shortcuts per identifier and pixel size (clamped to 1…512),
// fetched once through the service's `iconData` and kept. Main thread only.
//
// - Requests for the same key while a fetch is out share that fetch; at most `countLimit` (32)
//   fetches are out at once, and starting one more cancels the oldest (its waiters get nothing and
//   nothing is stored for it).
// - A fetch runs as a job of its own on the main executor, not tied to any caller's cancellation:
//   a caller cancelled while waiting gets nothing, but the answer is still cached.
// - Answers are kept least recently used first: at most `countLimit` of them and `byteLimit`
//   (2,097,152) bytes in total. An answer larger than `byteLimit` is handed to its callers and not
//   kept. A shortcut without usable artwork, or whose fetch failed, is remembered as such; fetch
//   failures other than cancellation are logged.
// - `reset` forgets everything and cancels the fetches; answers of older fetches are dropped.
// - Destroying the cache cancels every fetch still out.

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/uuid.h"
#include "items/shortcuts/shortcut_service.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

inline constexpr std::size_t kShortcutArtworkCountLimit = 32;
inline constexpr std::size_t kShortcutArtworkByteLimit = 2'097'152;

class ShortcutArtworkCache {
public:
    struct Key {
        std::string identifier;
        std::int64_t pixelDimension = 1;

        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        std::optional<Bytes> data;
    };

    explicit ShortcutArtworkCache(Executor& mainExecutor, std::size_t countLimit = kShortcutArtworkCountLimit,
                                  std::size_t byteLimit = kShortcutArtworkByteLimit);
    ~ShortcutArtworkCache();
    ShortcutArtworkCache(const ShortcutArtworkCache&) = delete;
    ShortcutArtworkCache& operator=(const ShortcutArtworkCache&) = delete;

    Task<std::optional<Bytes>> artwork(std::string identifier, std::int64_t pixelDimension, ShortcutService service);
    void reset();

    std::size_t entryCount() const;
    std::size_t pendingCount() const;
    std::size_t retainedByteCount() const;
    bool contains(const Key& key) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace zelmar
