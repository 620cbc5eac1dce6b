#include "platform/files/reads_in_place.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar::platform {

namespace {

thread_local ReadsInPlace* current = nullptr;

// The path as the reads name it: without trailing slashes.
std::string readPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

ReadsInPlace::ReadsInPlace(std::vector<std::string> pathsOnDisk) : outer_(std::exchange(current, this)) {
    for (std::string& path : pathsOnDisk) {
        paths_.insert(readPath(std::move(path)));
    }
}

ReadsInPlace::~ReadsInPlace() {
    current = outer_;
}

bool ReadsInPlace::covers(const std::string& path) {
    // The main thread answers the user: whatever it reads waits at most its own short time.
    return current != nullptr && !onMainThread() && current->paths_.contains(readPath(path));
}

std::optional<Expected<Bytes, Error>> ReadsInPlace::keptRead(const std::string& path, std::size_t maxSize) {
    if (current == nullptr) {
        return std::nullopt;
    }
    const auto found = current->kept_.find({path, maxSize});
    return found != current->kept_.end() ? std::optional(found->second) : std::nullopt;
}

void ReadsInPlace::keep(const std::string& path, std::size_t maxSize, const Expected<Bytes, Error>& answer) {
    if (current != nullptr) {
        current->kept_.insert_or_assign({path, maxSize}, answer);
    }
}

} // namespace zelmar::platform
