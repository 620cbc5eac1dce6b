#include "store/store.h"

#include "base/async/task.h"
