/*
 * Answers each query with a constant, so the one piece of state is the signal that `mount()` emits
 * on and that listeners reach through `notices()`.
 */
#pragma once

// Volumes that know of no volume and only post the mount notices a test asks for.

#include "platform/files/volumes.h"

#include <cerrno>

namespace zelmar::test_support {

class NoticeOnlyVolumes final : public platform::Volumes {
public:
    std::vector<Url> mountedVolumeURLs() const override { return {}; }
    Expected<platform::VolumeInfo, Error> inspect(const Url&) const override {
        // Fails for every URL, even right after `mount()`, because a notice adds no volume here.
        return unexpected(Error::posix(ENOENT));
    }
    std::optional<Url> mountPoint(const std::string&) const override { return std::nullopt; }
    Expected<std::size_t, int> mountCount() const override { return std::size_t{0}; }
    Expected<std::vector<platform::MountTableEntry>, int> readMounts(std::size_t) const override {
        return std::vector<platform::MountTableEntry>{};
    }
    Signal<const platform::VolumeNotice&>& notices() override { return notices_; }

    // The notice carries only its kind; the other fields are value-initialized.
    void mount() { notices_.emit(platform::VolumeNotice{platform::VolumeNoticeKind::didMount, {}, {}, {}}); }

private:
    Signal<const platform::VolumeNotice&> notices_;
};

} // namespace zelmar::test_support
