#include "platform/linux/process_memory.h"

#include <malloc.h>

namespace zelmar::platform::linux_host {

void returnFreedHeapToSystem() {
    malloc_trim(0);
}

} // namespace zelmar::platform::linux_host
