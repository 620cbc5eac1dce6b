#pragma once

// PaletteTemplateDocument: one palette template file as the document machinery sees it, holding
// one archive, and PaletteTemplateFile: the operations that turn an archive into a file's bytes
// and back.
//
// - `encodedData` validates before it writes, so no invalid archive ever leaves as a file;
//   `decode` ends with the same validation (through the format's reader), so what it returns is
//   always valid. Both log their failure on the storage logger and pass it on unchanged.
// - `load` reads a file picked for import. It accepts only file URLs named "*.zelmarvekpalettes"
//   (any letter case), refuses anything but a regular file (a folder, a FIFO, a device) with the
//   corrupt-file error without blocking, refuses a file larger than the archive limit before
//   reading it, and never holds more than that limit in memory even when the file grows while it
//   is read. Security-scoped access claimed for the read is given back on every path.
// - `write` replaces the file atomically: a failed export leaves the old file, or none, in place.
//
// Failures are PaletteTemplateDocumentError values (as zelmar::Error), or the file system's, the
// container's, the coding layers' and the cancellation, passed on. Bytes the ZIP library cannot
// open as an archive (`load`, `read`) fail with the corrupt-file error "“<name>” is not a Zelmar
// Vek palettes file. …", the library's failure beneath it. Nothing here changes settings.

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "items/customization/templates/palette_template_archive.h"
#include "platform/files/file_system.h"
#include "platform/files/security_scoped_resource_access.h"
#include "platform/system/image_codec.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

namespace PaletteTemplateFile {

inline constexpr std::string_view kContentType = "co.orvento.zelmarvek.palettes";
inline constexpr std::string_view kFileExtension = "zelmarvekpalettes";

Expected<Bytes, Error> encodedData(const PaletteTemplateArchive& archive, const platform::ImageCodec& codec);
Expected<PaletteTemplateArchive, Error> decode(std::span<const std::uint8_t> data, const platform::ImageCodec& codec);
// The refusal of what is no regular file (`mode`, the file's type bits, when known): the Cocoa
// corrupt-file error with a sentence that names the file and what it is ("a folder", "a named pipe",
// "a device", "a socket").
Error notARegularFile(const std::string& path, std::optional<std::uint32_t> mode);

// Reads template files for the import window on `context`; the caller resumes on its own
// executor. A load shares what it reads with (access, files, codec, context) with the loader, so
// the loader may go away while a load is under way.
class Loader {
public:
    Loader(SecurityScopedResourceAccess access, std::shared_ptr<const platform::FileSystem> fileSystem,
           std::shared_ptr<const platform::ImageCodec> codec, std::shared_ptr<Executor> context);

    Task<Expected<PaletteTemplateArchive, Error>> load(Url url) const;

private:
    struct Reader;
    static Task<Expected<PaletteTemplateArchive, Error>> loadWith(std::shared_ptr<const Reader> reader, Url url);

    std::shared_ptr<const Reader> reader_;
};

} // namespace PaletteTemplateFile

struct PaletteTemplateDocument {
    PaletteTemplateArchive archive;

    // The types the document reads and writes: the template file type only.
    static std::vector<std::string> readableContentTypes();
    static std::vector<std::string> writableContentTypes() { return readableContentTypes(); }

    // Reads a document from a file's regular contents; nothing (a folder, say) is a corrupt file.
    static Expected<PaletteTemplateDocument, Error> read(const std::optional<Bytes>& regularFileContents,
                                                         const platform::ImageCodec& codec);
    // The regular-file contents that hold the archive.
    Expected<Bytes, Error> fileContents(const platform::ImageCodec& codec) const;
    // Writes the file at `path` atomically; nothing is written when encoding fails.
    Expected<void, Error> write(platform::FileSystem& fileSystem, const std::string& path,
                                const platform::ImageCodec& codec) const;

    bool operator==(const PaletteTemplateDocument&) const = default;
};

} // namespace zelmar
