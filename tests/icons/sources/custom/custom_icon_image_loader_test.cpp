// Custom icon assets read from their files: which log line each failure gives.

#include "icons/sources/custom/custom_icon_image_loader.h"

#include "support/temporary_folder.h"

#include "foundation/logging/log_sink.h"
#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace zelmar {
namespace {

Bytes png(int width, int height) {
    return *platform::linux_host::LinuxImageCodec().encodePNG(
        *ImageRepresentation::filled(width, height, {0, 0, 255, 255}));
}

// The file's header and a few bytes of its pixels: the size is named, the pixels do not decode.
Bytes truncated(Bytes bytes) {
    // A PNG signature takes 8 bytes and the header chunk with the size takes 25, so 48 bytes keep
    // both and 15 bytes of what follows. The minimum keeps a shorter input from being padded with
    // zeros.
    bytes.resize(std::min<std::size_t>(bytes.size(), 48));
    return bytes;
}

// Appends the low 32 bits, highest byte first: 300 becomes 00 00 01 2C.
void appendBigEndian(Bytes& out, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
}

// An icon family of PNG-coded members, each with its type.
Bytes icns(const std::vector<std::pair<std::string, Bytes>>& members) {
    Bytes body;
    for (const auto& [type, data] : members) {
        body.insert(body.end(), type.begin(), type.end());
        // The length counts the member's own 8-byte heading of type and length, so 48 bytes of
        // data are entered as 56. The total for the file below counts its heading in the same way.
        appendBigEndian(body, 8 + data.size());
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes bytes{'i', 'c', 'n', 's'};
    appendBigEndian(bytes, 8 + body.size());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

struct LoadCase {
    const char* name;
    std::optional<Bytes> file; // none: no file at all
    std::string message;       // with "PATH" for the file's path; empty: it loads
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of its file.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class CustomIconImageLoaderTest : public ::testing::TestWithParam<LoadCase> {
protected:
    test_support::TemporaryFolder folder;
    CustomIconImageLoader loader{std::make_shared<platform::linux_host::LinuxFileSystem>(),
                                 std::make_shared<platform::linux_host::LinuxImageCodec>()};
};

TEST_P(CustomIconImageLoaderTest, EachFailureLogsItsOwnLine) {
    const LoadCase& c = GetParam();
    const std::string path = (folder / "asset.icns").string();
    if (c.file) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file->data()), static_cast<std::streamsize>(c.file->size()));
    }
    // Capturing starts before the load, so the lines it writes are seen.
    LogCapture log;
    const std::optional<Image> image = loader.loadCustomIconImage(Url::fileURL(path), 64);
    std::string expected = c.message;
    // The temporary folder is made for each test, after the cases were built, so its path can be
    // filled in no earlier than here.
    if (const std::size_t at = expected.find("PATH"); at != std::string::npos) {
        expected.replace(at, 4, path);
    }
    // An empty message stands for success: the image must be there and the category must stay
    // silent. Otherwise there must be no image and exactly one line.
    EXPECT_EQ(image.has_value(), expected.empty());
    EXPECT_EQ(log.messages("items"), expected.empty() ? std::vector<std::string>{} : std::vector{expected});
}

// In the damaged family the 16-pixel member is intact, yet the load for 64 pixels fails on the
// 128-pixel one instead of falling back. The names become parts of test names, so they must be
// unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, CustomIconImageLoaderTest,
    ::testing::Values(LoadCase{"Missing", std::nullopt, "Could not load custom icon asset at PATH"},
                      LoadCase{"NotAnImage", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'},
                               "Could not load custom icon asset at PATH"},
                      LoadCase{"DamagedPicture", truncated(png(300, 200)),
                               "Could not decode the 300×200-pixel custom icon representation at PATH"},
                      LoadCase{"DamagedFamilyMember", icns({{"icp4", png(16, 16)}, {"ic07", truncated(png(128, 128))}}),
                               "Could not decode the 128×128-pixel custom icon representation at PATH"},
                      LoadCase{"Family", icns({{"icp4", png(16, 16)}, {"ic07", png(128, 128)}}), ""}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelmar
