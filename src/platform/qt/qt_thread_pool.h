#pragma once

// How the program runs Qt's global thread pool, which Qt's raster engine and image conversions hand
// their large fills and scalings to (nothing of ours runs there). Its threads stay once started and
// wait for work without a timeout: by default each ends after 30 s without work, and ending is a
// wake-up of its own, so the minute after any drawing would wake every one of them once more. They
// are few, since every thread keeps its stack: a fill split into more parts than threads has its
// parts taken in turn.

class QThreadPool;

namespace zelmar::platform::qt {

inline constexpr int kDrawingPoolThreads = 2;

void configureDrawingThreadPool(QThreadPool& pool);

} // namespace zelmar::platform::qt
