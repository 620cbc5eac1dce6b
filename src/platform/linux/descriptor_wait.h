#pragma once

// Waiting on a descriptor beside a stop descriptor, for the threads that drain kernel event queues:
// true once `descriptor` is readable, false once `stopDescriptor` is (or polling fails for good).
// Interrupted waits are resumed.

namespace zelmar::platform::linux_host {

bool waitUntilReadable(int descriptor, int stopDescriptor);

} // namespace zelmar::platform::linux_host
