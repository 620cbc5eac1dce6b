#pragma once

// NameLineCountCache: the line counts of palette names, measured once and shared. A layout refresh
// builds every palette's metrics again, mostly with the names, label width and font of the last
// refresh; measuring every name again (a typesetter pass per line) would make up most of the
// refresh. Breakers are immutable, so the counts are a function of the breaker, the names, the
// width, the font and the line limit, and the cache keeps the most recently used of them.
//
// - One cache per thread (the geometry runs on the main thread; tests may run elsewhere), holding
//   at most `kCapacity` entries; the least recently used goes first.
// - An entry holds its breaker weakly: a breaker that is gone never matches again, and an entry
//   keeps no breaker (nor the typesetter behind it) alive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "layout/geometry/metrics/name_line_breaker.h"

namespace zelmar {

// The measured line counts of one palette's names: each distinct name's count (1 ... the limit)
// and the largest of them (1 when there are none).
struct NameLineCounts {
    std::map<std::string, int> byName;
    int largest = 1;

    bool operator==(const NameLineCounts&) const = default;
};

class NameLineCountCache {
public:
    static constexpr std::size_t kCapacity = 48;

    // What measures the lines of one non-empty name at the key's width and font.
    using MeasureName = std::function<int(const std::string& name)>;

    // The counts for `names` under this key, measured with `measure` when no entry matches.
    std::shared_ptr<const NameLineCounts> counts(const std::shared_ptr<const NameLineBreaker>& breaker,
                                                 std::span<const std::string> names, double width, const NameFont& font,
                                                 int limit, const MeasureName& measure);

    // The calling thread's cache.
    static NameLineCountCache& forThisThread();

private:
    struct Entry {
        std::weak_ptr<const NameLineBreaker> breaker;
        const NameLineBreaker* breakerAddress = nullptr;
        double width = 0;
        NameFont font;
        int limit = 0;
        std::size_t namesHash = 0;
        std::vector<std::string> names;
        std::shared_ptr<const NameLineCounts> counts;
        std::uint64_t lastUse = 0;
    };

    static bool sameBreaker(const Entry& entry, const std::shared_ptr<const NameLineBreaker>& breaker);

    std::vector<Entry> entries_;
    std::uint64_t useClock_ = 0;
};

} // namespace zelmar
