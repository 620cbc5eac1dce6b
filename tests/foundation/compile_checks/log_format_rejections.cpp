// Each LOG_CASE but 0 must fail to compile: a literal log format that disagrees with its arguments.
#include <string>

#include "foundation/logging/logger.h"

namespace {

constexpr zelmar::Logger logger{"co.orvento.Zelmar", "app"};
enum class Shade { light };

} // namespace

void logOnce() {
#if LOG_CASE == 0
    logger.error("%{public}s has %{public}ld items, %{public}.2f%%", std::string("Dock"), 3L, 0.5);
#elif LOG_CASE == 1
    logger.error("%{public}d", std::string("not a number"));
#elif LOG_CASE == 2
    logger.error("%{public}s and %{public}s", "only one");
#elif LOG_CASE == 3
    logger.error("%{public}s", "one", "two");
#elif LOG_CASE == 4
    logger.error("%{public}f", 3);
#elif LOG_CASE == 5
    logger.error("%{public}d", Shade::light);
#elif LOG_CASE == 6
    logger.error("%{public}@", 42);
#elif LOG_CASE == 7
    logger.error("50% done");
#endif
}
