#pragma once

// LinuxExtendedAttributes: ExtendedAttributes on Linux files, each macOS name stored as
// "user." + the name. File systems without user attributes answer as "no attribute". Its reads
// (read, size, list) are outside reads (platform/linux/outside_reads.h) with `readDeadline`: one
// that did not answer fails with ETIMEDOUT (`size` answers none).

#include "platform/files/extended_attributes.h"
#include "platform/files/file_system.h"

#include <chrono>

namespace zelmar::platform::linux_host {

class LinuxExtendedAttributes final : public ExtendedAttributes {
public:
    // "user." + `name`.
    static std::string hostName(std::string_view name);

    explicit LinuxExtendedAttributes(std::chrono::milliseconds readDeadline = kOutsideReadDeadline);

    Expected<std::optional<Bytes>, Error> read(const std::filesystem::path& path, std::string_view name,
                                               LinkHandling links, std::size_t maxSize) const override;
    std::optional<std::size_t> size(const std::filesystem::path& path, std::string_view name,
                                    LinkHandling links) const override;
    Expected<void, Error> set(const std::filesystem::path& path, std::string_view name, const Bytes& value,
                              LinkHandling links) override;
    Expected<void, Error> remove(const std::filesystem::path& path, std::string_view name, LinkHandling links) override;
    Expected<std::vector<std::string>, Error> list(const std::filesystem::path& path,
                                                   LinkHandling links) const override;

private:
    std::chrono::milliseconds readDeadline_;
};

} // namespace zelmar::platform::linux_host
