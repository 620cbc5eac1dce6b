// The log line of a drop action that failed after its drop was accepted.

#include "dragdrop/drop/palette_drop_execution.h"

#include "items/file_operations/trash_operations.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Url file(const std::string& path) {
    return Url::fileURL(path, DirectoryHint::notDirectory);
}

TEST(DropActionFailureMessageTest, NamesTheActionTheWordThePathsAndTheExaminedError) {
    const std::vector<Url> dropped{file("/Users/u/a"), file("/Users/u/b")};
    struct Case {
        const char* name;
        Error error;
        std::string start;
    };
    const std::vector<Case> cases{
        {"a plain failure lists every dropped path", Error::posix(EACCES, "Permission denied"),
         "Drop action folder failed for /Users/u/a\n/Users/u/b. Domain: NSPOSIXErrorDomain, code: " +
             std::to_string(EACCES) + ", reason: Permission denied, details: "},
        {"a cancellation", Error::cancelled(), "Drop action folder canceled for /Users/u/a\n/Users/u/b. Domain: "},
        {"a partly done move to the Trash lists what stayed",
         TrashFailure{{file("/Users/u/b")}, Error::posix(EPERM, "Refused"), std::nullopt}.toError(),
         "Drop action folder failed for /Users/u/b. Domain: NSPOSIXErrorDomain, code: " + std::to_string(EPERM) +
             ", reason: Refused, details: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = dropActionFailureMessage(c.error, "folder", dropped);
        EXPECT_EQ(message.substr(0, c.start.size()), c.start) << message;
    }
}

TEST(DropActionFailureMessageTest, OnlyATrashFailureCarriesTheURLsThatStayed) {
    const Error trash = TrashFailure{{file("/a"), file("/b c")}, Error::posix(EPERM), std::nullopt}.toError();
    EXPECT_EQ(TrashFailure::remainingURLsOf(trash), (std::vector<Url>{file("/a"), file("/b c")}));
    EXPECT_EQ(TrashFailure::remainingURLsOf(Error::posix(EPERM)), std::nullopt);
    const Error nothingLeft = TrashFailure{{}, Error::posix(EPERM), std::nullopt}.toError();
    EXPECT_EQ(TrashFailure::remainingURLsOf(nothingLeft), std::vector<Url>{});
}

} // namespace
} // namespace zelmar
