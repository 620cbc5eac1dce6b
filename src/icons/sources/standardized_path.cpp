#include "icons/sources/standardized_path.h"

namespace zelmar {

std::string standardizedPath(const std::string& path) {
    return standardizedPath(Url::fileURL(path));
}

std::string standardizedPath(const Url& url) {
    std::string path = url.standardized().path();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace zelmar
