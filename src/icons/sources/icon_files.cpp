#include "icons/sources/icon_files.h"

#include <cerrno>
#include <sys/stat.h>

namespace zelmar {

Expected<Bytes, Error> readIconFile(const platform::FileSystem& files, const std::string& path, std::size_t maxSize) {
    Expected<platform::FileStatus, Error> status = files.stat(path, platform::StatLinks::follow);
    if (!status) {
        return unexpected(std::move(status).error());
    }
    if (!S_ISREG(status->mode)) {
        return unexpected(Error::posix(EINVAL, {}, path));
    }
    if (status->size < 0 || static_cast<std::size_t>(status->size) > maxSize) {
        return unexpected(Error::posix(EFBIG, {}, path));
    }
    return files.readFile(path, maxSize);
}

} // namespace zelmar
