#include "platform/files/file_system.h"

#include <cerrno>
#include <cstring>

namespace zelmar::platform {

Error posixError(int errnum) {
    if (errnum <= 0 || ::strerrorname_np(errnum) == nullptr) {
        errnum = EIO;
    }
    return Error::posix(errnum);
}

} // namespace zelmar::platform
