/*
 * Blocks in poll on both descriptors at once, without a timeout, so that a stop can end the wait.
 */
#include "platform/linux/descriptor_wait.h"

#include <array>
#include <cerrno>
#include <poll.h>

namespace zelmar::platform::linux_host {

bool waitUntilReadable(int descriptor, int stopDescriptor) {
    std::array<pollfd, 2> descriptors{pollfd{descriptor, POLLIN, 0}, pollfd{stopDescriptor, POLLIN, 0}};
    for (;;) {
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Stop wins: when both descriptors are readable, the answer is false.
        return (descriptors[1].revents & POLLIN) == 0;
    }
}

} // namespace zelmar::platform::linux_host
