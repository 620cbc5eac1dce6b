#pragma once

// LinuxProcessControl: ProcessControl over kill(2) and /proc. The start time is field 22 of
// /proc/<pid>/stat (clock ticks since boot) added to the boot time of /proc/stat; the executable is
// the link /proc/<pid>/exe; the regions are the rows of /proc/<pid>/maps, read in 64 KiB chunks, a
// row longer than a path can be counting as a region without a file. The folder read is a
// parameter so that tests can lay out a process of their own.

#include "platform/apps/process_control.h"

#include <filesystem>

namespace zelmar::platform {

class LinuxProcessControl final : public ProcessControl {
public:
    explicit LinuxProcessControl(std::filesystem::path procRoot = "/proc") : procRoot_(std::move(procRoot)) {}

    Expected<void, Error> kill(Pid pid, int signal) override;
    Expected<ProcessStartTime, Error> startTime(Pid pid) const override;
    Expected<std::string, Error> executablePath(Pid pid) const override;
    Expected<void, Error> forEachMappedRegion(Pid pid,
                                              const std::function<bool(const MappedRegion&)>& visit) const override;

    // The parent of `pid` (field 4 of its stat row).
    Expected<Pid, Error> parentProcess(Pid pid) const;

private:
    std::filesystem::path processFolder(Pid pid) const { return procRoot_ / std::to_string(pid); }
    Expected<std::string, Error> statFields(Pid pid) const;

    std::filesystem::path procRoot_;
};

// One row of a maps file: "start-end perms offset device inode   path". Nothing for a row that is
// not of that form.
std::optional<MappedRegion> parseMappedRegion(std::string_view row);

} // namespace zelmar::platform
