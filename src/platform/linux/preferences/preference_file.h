#pragma once

// PreferenceFile: the stored form of one preference domain, `<folder>/<domain>.plist`, a binary
// property list holding one dictionary.
//
// - `load` answers an empty dictionary when there is no file, and an error when the file cannot be
//   read, is not a regular file, is larger than kMaxPlistFileSize, is not a property list, or holds
//   something other than a dictionary. It never changes the file and never waits on it.
// - `setAside` keeps a damaged file as "<domain>.plist.damaged-N" beside it (the first free N from
//   1), so that a new file can take its place without losing what it held. `keepCopy` keeps a
//   readable file there as it is now, as a second name of the file (a hard link: every write
//   replaces the file by rename, so the copy keeps these bytes) or, where the file system has no
//   such names, as a copy of its bytes; a copy of the very same bytes kept before is answered
//   instead of making another.
// - `removeStaleTemporaryFiles` removes what writes killed before their rename left behind;
//   a running writer's temporary file is kept.
// - `store` replaces the file atomically (temporary file, fsync, rename, fsync of the folder), so
//   a crash leaves either the old or the new contents and folder watchers see one rename. A missing
//   folder is created first. Values whose file `load` would refuse (larger than kMaxPlistFileSize,
//   or expanding past its reader's budget) are refused and the file in place stays. The write is
//   an outside write (platform/linux/outside_reads.h): on a folder that does not answer within
//   `deadline` it fails with ETIMEDOUT, and the file in place stays, also once the write ends.
// - Domain names are file names: a name that is empty, starts with a dot or holds a slash is
//   refused, so no name can reach outside the folder.

#include "foundation/atomic_file.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_read_helpers.h"
#include "foundation/plist/plist_value.h"
#include "platform/files/file_system.h"

#include <chrono>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::linux_host {

class PreferenceFile {
public:
    PreferenceFile(std::filesystem::path folder, std::string_view domain);

    static bool isValidDomainName(std::string_view domain);
    // "<domain>.plist".
    static std::string fileName(std::string_view domain);

    const std::filesystem::path& path() const { return path_; }

    // `helpers` read a large file in parts (plist_read_helpers.h).
    Expected<PlistDictionary, Error> load(const PlistReadHelpers& helpers = {}) const;
    Expected<void, Error> store(const PlistDictionary& values, const AtomicWriteOptions& options = {},
                                std::chrono::milliseconds deadline = kOutsideReadDeadline) const;
    // Answers where the file went.
    Expected<std::filesystem::path, Error> setAside() const;
    struct Copy {
        std::filesystem::path path;
        // False when a copy of these bytes was already kept there.
        bool isNew = true;
    };
    Expected<Copy, Error> keepCopy() const;
    std::vector<std::filesystem::path> removeStaleTemporaryFiles() const;

    // Whether a `load` error means that a file is there but can never be read as it is (damaged
    // contents, the wrong kind of file, no permission), as opposed to a failure of the moment.
    static bool isDamage(const Error& error);

private:
    std::filesystem::path path_;
};

} // namespace zelmar::platform::linux_host
