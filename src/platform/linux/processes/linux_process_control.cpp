#include "platform/linux/processes/linux_process_control.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace zelmar::platform {

namespace {

// Whole /proc files are short (a stat row, the boot table); maps is read row by row instead.
constexpr std::size_t kSmallFileLimit = 64 * 1024;
constexpr std::size_t kChunk = 64 * 1024;
// A maps row is a few fields and a path of at most PATH_MAX bytes.
constexpr std::size_t kLongestRow = PATH_MAX + 256;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A process that is gone has no folder any more.
Error processError(int number) {
    return Error::posix(number == ENOENT ? ESRCH : number);
}

Expected<int, Error> openForReading(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return unexpected(processError(errno));
    }
    return fd;
}

// One read(2), retried on EINTR: a count, 0 at the end.
Expected<std::size_t, Error> readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return unexpected(Error::posix(errno));
        }
    }
}

Expected<std::string, Error> readSmallFile(const std::filesystem::path& path) {
    Expected<int, Error> opened = openForReading(path);
    if (!opened) {
        return unexpected(opened.error());
    }
    const Descriptor fd(*opened);
    std::string contents;
    std::array<char, 4096> chunk{};
    while (contents.size() < kSmallFileLimit) {
        Expected<std::size_t, Error> count = readSome(fd.get(), chunk.data(), chunk.size());
        if (!count) {
            return unexpected(count.error());
        }
        if (*count == 0) {
            return contents;
        }
        contents.append(chunk.data(), *count);
    }
    return unexpected(Error::posix(EFBIG));
}

template <typename Number> std::optional<Number> number(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The next space-separated field of `text`, which is advanced past it.
std::string_view nextField(std::string_view& text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(begin);
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end);
    return field;
}

// The `index`th field (3 and up) of a stat row: the command name (field 2) is in parentheses and
// may hold spaces and parentheses itself, so fields are counted from its last closing one.
std::optional<std::string_view> statField(std::string_view row, int index) {
    const std::size_t close = row.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = row.substr(close + 1);
    std::string_view field;
    for (int at = 3; at <= index; ++at) {
        field = nextField(rest);
        if (field.empty()) {
            return std::nullopt;
        }
    }
    return field;
}

Error malformed() {
    return Error::posix(EIO);
}

} // namespace

std::optional<MappedRegion> parseMappedRegion(std::string_view row) {
    std::string_view rest = row;
    const std::string_view range = nextField(rest);
    const std::size_t dash = range.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> start = number<std::uint64_t>(range.substr(0, dash), 16);
    const std::optional<std::uint64_t> end = number<std::uint64_t>(range.substr(dash + 1), 16);
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    for (int field = 0; field < 4; ++field) {
        if (nextField(rest).empty()) {
            return std::nullopt;
        }
    }
    const std::size_t path = rest.find_first_not_of(' ');
    return MappedRegion{*start, *end - *start,
                        path == std::string_view::npos ? std::string() : std::string(rest.substr(path))};
}

Expected<void, Error> LinuxProcessControl::kill(Pid pid, int signal) {
    if (::kill(pid, signal) != 0) {
        return unexpected(Error::posix(errno));
    }
    return {};
}

Expected<std::string, Error> LinuxProcessControl::statFields(Pid pid) const {
    return readSmallFile(processFolder(pid) / "stat");
}

Expected<ProcessStartTime, Error> LinuxProcessControl::startTime(Pid pid) const {
    Expected<std::string, Error> stat = statFields(pid);
    if (!stat) {
        return unexpected(stat.error());
    }
    const std::string_view ticksText = statField(*stat, 22).value_or(std::string_view());
    std::uint64_t ticks = 0;
    if (const std::optional<std::uint64_t> parsed = number<std::uint64_t>(ticksText)) {
        ticks = *parsed;
    } else {
        return unexpected(malformed());
    }
    Expected<std::string, Error> system = readSmallFile(procRoot_ / "stat");
    if (!system) {
        return unexpected(system.error());
    }
    std::optional<std::uint64_t> bootTime;
    std::string_view table = *system;
    while (!table.empty() && !bootTime) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        std::string_view line = table.substr(0, end);
        table.remove_prefix(std::min(end + 1, table.size()));
        if (nextField(line) == "btime") {
            bootTime = number<std::uint64_t>(nextField(line));
        }
    }
    const long hertz = ::sysconf(_SC_CLK_TCK);
    if (!bootTime || hertz <= 0) {
        return unexpected(malformed());
    }
    const auto perSecond = static_cast<std::uint64_t>(hertz);
    return ProcessStartTime{*bootTime + ticks / perSecond,
                            static_cast<std::uint32_t>((ticks % perSecond) * 1'000'000 / perSecond)};
}

Expected<Pid, Error> LinuxProcessControl::parentProcess(Pid pid) const {
    Expected<std::string, Error> stat = statFields(pid);
    if (!stat) {
        return unexpected(stat.error());
    }
    if (const std::optional<Pid> parent = number<Pid>(statField(*stat, 4).value_or(std::string_view()))) {
        return *parent;
    }
    return unexpected(malformed());
}

Expected<std::string, Error> LinuxProcessControl::executablePath(Pid pid) const {
    std::array<char, PATH_MAX> buffer{};
    const std::string link = (processFolder(pid) / "exe").string();
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        return unexpected(processError(errno));
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

Expected<void, Error>
LinuxProcessControl::forEachMappedRegion(Pid pid, const std::function<bool(const MappedRegion&)>& visit) const {
    Expected<int, Error> opened = openForReading(processFolder(pid) / "maps");
    if (!opened) {
        return unexpected(opened.error());
    }
    const Descriptor fd(*opened);
    std::string pending;
    std::string chunk(kChunk, '\0');
    // A row too long to be one is visited without its file and its remainder skipped.
    bool skipping = false;
    const auto row = [&](std::string_view text) {
        if (std::optional<MappedRegion> region = parseMappedRegion(text)) {
            if (text.size() > kLongestRow) {
                region->path.clear();
            }
            return visit(*region);
        }
        return true;
    };
    for (;;) {
        Expected<std::size_t, Error> count = readSome(fd.get(), chunk.data(), chunk.size());
        if (!count) {
            return unexpected(count.error());
        }
        if (*count == 0) {
            if (!skipping && !pending.empty()) {
                row(pending);
            }
            return {};
        }
        std::string_view data(chunk.data(), *count);
        while (!data.empty()) {
            const std::size_t end = data.find('\n');
            const std::string_view part = data.substr(0, std::min(end, data.size()));
            if (!skipping) {
                pending.append(part);
            }
            if (end == std::string_view::npos) {
                if (!skipping && pending.size() > kLongestRow) {
                    skipping = true;
                    if (!row(pending)) {
                        return {};
                    }
                    pending.clear();
                }
                break;
            }
            data.remove_prefix(end + 1);
            if (skipping) {
                skipping = false;
                continue;
            }
            if (!row(pending)) {
                return {};
            }
            pending.clear();
        }
    }
}

} // namespace zelmar::platform
