#include "items/customization/templates/palette_template_document.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/outside_calls.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "items/customization/templates/palette_template_archive_format.h"
#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <zip.h>

namespace zelmar {

namespace PaletteTemplateFile {

constexpr std::uint64_t kArchiveLimit = PaletteTemplateZIP::Limits{}.archiveBytes;

namespace {

// The file named in a sentence: its name in quotes, or "The document" when no name is known.
std::string documentSubject(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? "The document" : "\u201C" + name + "\u201D";
}

// What the ZIP library says of bytes it cannot open ("Not a zip archive", "Zip archive
// inconsistent") gives the user nothing to act on: such a file is no palettes file, and that is
// what the user is told. The library's own failure stays beneath it for the log; running out of
// memory or a library that cannot be loaded say nothing of the file and pass on unchanged.
Error explainedContainerFailure(Error failure, const std::string& path) {
    if (failure.domain != PaletteTemplateZIP::kZipErrorDomain || failure.code == ZIP_ER_MEMORY ||
        failure.code == ZIP_ER_INTERNAL) {
        return failure;
    }
    return Error::cocoa(CocoaError::fileReadCorruptFile,
                        documentSubject(path) +
                            " is not a Zelmar Vek palettes file. Choose a file that Zelmar Vek exported.",
                        path)
        .withUnderlying(std::move(failure));
}

} // namespace

Error notARegularFile(const std::string& path, std::optional<std::uint32_t> mode) {
    const char* what = "not a regular file";
    if (mode && S_ISDIR(*mode)) {
        what = "a folder";
    } else if (mode && S_ISFIFO(*mode)) {
        what = "a named pipe";
    } else if (mode && (S_ISCHR(*mode) || S_ISBLK(*mode))) {
        what = "a device";
    } else if (mode && S_ISSOCK(*mode)) {
        what = "a socket";
    }
    return Error::cocoa(CocoaError::fileReadCorruptFile,
                        documentSubject(path) + " can\u2019t be imported because it is " + what +
                            ". Choose a palette templates file.",
                        path);
}

namespace {

bool isTemplateFileURL(const Url& url) {
    return url.isFileURL() && lowercased(url.pathExtension()) == kFileExtension;
}

} // namespace

Expected<Bytes, Error> encodedData(const PaletteTemplateArchive& archive, const platform::ImageCodec& codec) {
    auto encoded = [&]() -> Expected<Bytes, Error> {
        if (auto valid = PaletteTemplateArchive::validate(archive.templates, archive.iconAssets, codec); !valid) {
            return unexpected(valid.error());
        }
        return PaletteTemplateZIP::encode(archive, codec);
    }();
    if (!encoded) {
        Loggers::storage.error("Could not encode palette template archive: %{public}@", encoded.error());
    }
    return encoded;
}

namespace {

void logDecodingFailure(const Error& error) {
    Loggers::storage.error("Could not decode palette template archive: %{public}@", error);
}

// The security-scoped access of one load, given back however the load ends: also when the queue
// it runs on drops its next step at the end of the run.
class AccessClaim {
public:
    AccessClaim(const SecurityScopedResourceAccess& access, Url url)
        : access_(access), url_(std::move(url)), granted_(access_.start(url_)) {}
    ~AccessClaim() {
        if (granted_) {
            access_.stop(url_);
        }
    }
    AccessClaim(const AccessClaim&) = delete;
    AccessClaim& operator=(const AccessClaim&) = delete;

private:
    const SecurityScopedResourceAccess& access_;
    Url url_;
    bool granted_;
};

} // namespace

Expected<PaletteTemplateArchive, Error> decode(std::span<const std::uint8_t> data, const platform::ImageCodec& codec) {
    auto decoded = PaletteTemplateZIP::decode(data, codec);
    if (!decoded) {
        logDecodingFailure(decoded.error());
    }
    return decoded;
}

struct Loader::Reader {
    SecurityScopedResourceAccess access;
    std::shared_ptr<const platform::FileSystem> fileSystem;
    std::shared_ptr<const platform::ImageCodec> codec;
    std::shared_ptr<Executor> context;

    Expected<Bytes, Error> readGranted(const Url& url) const;
};

Loader::Loader(SecurityScopedResourceAccess access, std::shared_ptr<const platform::FileSystem> fileSystem,
               std::shared_ptr<const platform::ImageCodec> codec, std::shared_ptr<Executor> context)
    : reader_(std::make_shared<const Reader>(
          Reader{std::move(access), std::move(fileSystem), std::move(codec), std::move(context)})) {}

Task<Expected<PaletteTemplateArchive, Error>> Loader::load(Url url) const {
    return loadWith(reader_, std::move(url));
}

Task<Expected<PaletteTemplateArchive, Error>> Loader::loadWith(std::shared_ptr<const Reader> reader, Url url) {
    if (!isTemplateFileURL(url)) {
        Loggers::storage.error("Cannot import palette templates from unsupported URL %{public}s", url.absoluteString());
        co_return unexpected(PaletteTemplateDocumentError::invalidFileType().toError());
    }
    co_await resumeOn(*reader->context);
    const AccessClaim claim(reader->access, url);
    // A document on a file system that hangs (its look-up as well as its read) holds neither the
    // queue nor the quit that stops it: past the deadline it is left to end on its own.
    std::optional<Expected<Bytes, Error>> read =
        callWithin([reader, url] { return reader->readGranted(url); }, platform::kOutsideReadDeadline);
    Expected<Bytes, Error> data = read ? std::move(*read) : unexpected(platform::unansweredReadError());
    Expected<PaletteTemplateArchive, Error> loaded = unexpected(Error::cancelled());
    if (!data) {
        loaded = unexpected(std::move(data).error());
    } else {
        // A step a turn: the queue serves other work in between, and a load cancelled meanwhile
        // (its window closed, the program quitting) stops at the next step; a queue that stops
        // drops the rest.
        PaletteTemplateZIP::ArchiveDecoding decoding(*data, *reader->codec);
        bool cancelled = false;
        while (!cancelled && decoding.step()) {
            co_await resumeOn(*reader->context);
            cancelled = currentTaskIsCancelled();
        }
        if (!cancelled) {
            loaded = decoding.takeResult();
            if (!loaded) {
                loaded = unexpected(explainedContainerFailure(std::move(loaded).error(), url.path()));
            }
        }
    }
    // Nobody waits for the templates of a cancelled load; that is no failure of the file.
    if (!loaded && !isCancellation(loaded.error())) {
        if (data) {
            logDecodingFailure(loaded.error());
        }
        Loggers::storage.error("Could not read palette templates at %{public}s: %{public}@", url.path(),
                               loaded.error());
    }
    co_return loaded;
}

Expected<Bytes, Error> Loader::Reader::readGranted(const Url& url) const {
    const std::string path = url.path();
    auto status = fileSystem->stat(path, platform::StatLinks::follow);
    if (!status) {
        return unexpected(status.error());
    }
    // A FIFO or a device would block the read or never end; only regular files hold templates.
    if (!S_ISREG(status->mode)) {
        return unexpected(notARegularFile(path, status->mode));
    }
    if (status->size < 0 || static_cast<std::uint64_t>(status->size) > kArchiveLimit) {
        return unexpected(PaletteTemplateDocumentError::archiveTooLarge().toError());
    }
    // The limit holds for the read too: a file that grew since `stat` is refused, not held.
    auto data = fileSystem->readFile(path, kArchiveLimit);
    if (!data) {
        if (data.error().is(ErrorDomain::posix, EFBIG)) {
            return unexpected(PaletteTemplateDocumentError::archiveTooLarge().toError());
        }
        // Something other than a regular file was put in place since `stat`.
        if (data.error().is(ErrorDomain::posix, EISDIR)) {
            return unexpected(notARegularFile(path, S_IFDIR));
        }
        if (data.error().is(ErrorDomain::posix, EINVAL) ||
            data.error().is(ErrorDomain::cocoa, CocoaError::fileReadCorruptFile)) {
            return unexpected(notARegularFile(path, std::nullopt));
        }
        return unexpected(data.error());
    }
    return data;
}

} // namespace PaletteTemplateFile

std::vector<std::string> PaletteTemplateDocument::readableContentTypes() {
    return {std::string(PaletteTemplateFile::kContentType)};
}

Expected<PaletteTemplateDocument, Error> PaletteTemplateDocument::read(const std::optional<Bytes>& regularFileContents,
                                                                       const platform::ImageCodec& codec) {
    if (!regularFileContents) {
        return unexpected(PaletteTemplateFile::notARegularFile({}, std::nullopt));
    }
    auto archive = PaletteTemplateFile::decode(*regularFileContents, codec);
    if (!archive) {
        return unexpected(PaletteTemplateFile::explainedContainerFailure(std::move(archive).error(), {}));
    }
    return PaletteTemplateDocument{std::move(*archive)};
}

Expected<Bytes, Error> PaletteTemplateDocument::fileContents(const platform::ImageCodec& codec) const {
    return PaletteTemplateFile::encodedData(archive, codec);
}

Expected<void, Error> PaletteTemplateDocument::write(platform::FileSystem& fileSystem, const std::string& path,
                                                     const platform::ImageCodec& codec) const {
    auto contents = fileContents(codec);
    if (!contents) {
        return unexpected(contents.error());
    }
    return fileSystem.writeAtomically(path, *contents);
}

} // namespace zelmar
