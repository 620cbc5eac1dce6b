#include "running/windows/running_application_window_source.h"

#include "foundation/logging/loggers.h"

#include <limits>

namespace zelmar {

namespace {

std::optional<std::int32_t> int32Of(const PlistValue* value) {
    if (!value) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = value->asInt64();
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

std::optional<Rect> boundsOf(const PlistValue* value) {
    const PlistDictionary* bounds = value ? value->asDictionary() : nullptr;
    if (!bounds) {
        return std::nullopt;
    }
    const auto number = [bounds](std::string_view key) -> std::optional<double> {
        const PlistValue* component = bounds->find(key);
        return component ? component->asNumber() : std::nullopt;
    };
    const auto x = number("X"), y = number("Y"), width = number("Width"), height = number("Height");
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return Rect(*x, *y, *width, *height);
}

std::optional<std::uint32_t> windowNumberOf(const PlistValue* value) {
    const std::optional<std::int64_t> number = value ? value->asInt64() : std::nullopt;
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

// The flag comes as a Boolean or as a number.
bool onScreenOf(const PlistValue* value) {
    if (!value) {
        return false;
    }
    if (const std::optional<bool> flag = value->asBool()) {
        return *flag;
    }
    const std::optional<double> number = value->asNumber();
    return number && *number != 0;
}

} // namespace

Task<std::vector<RunningApplicationWindow>> CoreGraphicsRunningApplicationWindowSource::windows() {
    return read(server_, &background_);
}

Task<std::vector<RunningApplicationWindow>>
CoreGraphicsRunningApplicationWindowSource::read(std::shared_ptr<platform::WindowServer> server, Executor* background) {
    co_await resumeOn(*background);
    const std::optional<std::vector<PlistValue>> entries = server->copyWindowInfo({});
    if (!entries) {
        Loggers::windows.error("Could not read the Core Graphics window list");
        co_return std::vector<RunningApplicationWindow>{};
    }
    co_return makeWindows(*entries);
}

std::optional<RunningApplicationWindow>
CoreGraphicsRunningApplicationWindowSource::makeWindow(const PlistValue& entry) {
    const PlistDictionary* dictionary = entry.asDictionary();
    if (!dictionary) {
        return std::nullopt;
    }
    const std::optional<Rect> frame = boundsOf(dictionary->find(platform::kCGWindowBounds));
    const std::optional<std::int32_t> owner = int32Of(dictionary->find(platform::kCGWindowOwnerPID));
    if (!frame || !owner) {
        return std::nullopt;
    }
    RunningApplicationWindow window;
    window.id = windowNumberOf(dictionary->find(platform::kCGWindowNumber));
    window.processIdentifier = *owner;
    window.frame = *frame;
    window.isVisible = onScreenOf(dictionary->find(platform::kCGWindowIsOnscreen));
    window.layer = int32Of(dictionary->find(platform::kCGWindowLayer));
    return window;
}

std::vector<RunningApplicationWindow>
CoreGraphicsRunningApplicationWindowSource::makeWindows(const std::vector<PlistValue>& entries) {
    std::vector<RunningApplicationWindow> windows;
    windows.reserve(entries.size());
    for (const PlistValue& entry : entries) {
        if (std::optional<RunningApplicationWindow> window = makeWindow(entry)) {
            windows.push_back(*std::move(window));
        }
    }
    return windows;
}

} // namespace zelmar
