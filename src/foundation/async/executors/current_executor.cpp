/*
 * Holds one executor pointer per thread, null outside any scope; nested scopes restore the
 * previous one as they end.
 */
#include "foundation/async/executors/current_executor.h"

namespace zelmar {
namespace {

thread_local Executor* tCurrent = nullptr;

} // namespace

Executor* CurrentExecutor::get() {
    return tCurrent;
}

CurrentExecutor::Scope::Scope(Executor* executor) : previous_(tCurrent) {
    tCurrent = executor;
}

CurrentExecutor::Scope::~Scope() {
    tCurrent = previous_;
}

} // namespace zelmar
