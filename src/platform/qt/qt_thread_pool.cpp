/*
 * A negative expiry keeps idle threads alive, and the cap bounds how many there are.
 */
#include "platform/qt/qt_thread_pool.h"

#include <QThreadPool>

namespace zelmar::platform::qt {

void configureDrawingThreadPool(QThreadPool& pool) {
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(kDrawingPoolThreads);
}

} // namespace zelmar::platform::qt
