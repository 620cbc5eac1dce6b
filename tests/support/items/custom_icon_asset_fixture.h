#pragma once

// A custom icon asset store over real files in a fresh temporary folder, reached through a file
// system that can fail any call on request, with its own serial context driven by hand, source
// files and Icon Composer packages made on demand, and the access calls it makes recorded.

#include "items/customization/icons/custom_icon_asset_store.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_file_system.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelmar::testing {

class CustomIconAssetTest : public SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        SecurityScopedResourceAccess access{[this](const Url& url) {
                                                accessCalls.push_back("start " + url.path());
                                                return grantsAccess;
                                            },
                                            [this](const Url& url) { accessCalls.push_back("stop " + url.path()); }};
        store = std::make_unique<CustomIconAssetStore>(
            Url::fileURL((root.path() / "Support" / "Custom Item Icons" / "v1").string(), DirectoryHint::isDirectory),
            std::move(access), std::shared_ptr<platform::FileSystem>(std::shared_ptr<void>(), &faultyFiles),
            host.imageCodec, std::shared_ptr<Executor>(std::shared_ptr<void>(), &queue));
    }

    std::filesystem::path rootPath() const { return store->rootDirectoryURL().path(); }

    // The names in the custom icon folder.
    std::set<std::string> rootEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(rootPath())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static Bytes readFile(const Url& url) {
        std::ifstream in(url.path(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

    Url writeSource(const std::string& name, const Bytes& bytes) const {
        const auto path = root.path() / "sources" / name;
        writeFile(path, bytes);
        return Url::fileURL(path.string(), DirectoryHint::notDirectory);
    }

    // An Icon Composer package folder; without a document it holds only an empty "Assets" folder.
    Url writePackage(const std::string& name, const std::optional<std::string>& document) const {
        const auto path = root.path() / "sources" / name;
        std::filesystem::create_directories(path / "Assets");
        if (document) {
            writeFile(path / "icon.json", toBytes(*document));
        }
        return Url::fileURL(path.string(), DirectoryHint::isDirectory);
    }

    // A PNG asset in the icon folder that nothing refers to yet.
    CustomIconAssetReference importLoose(const std::string& name) {
        Expected<CustomIconAssetReference, Error> imported =
            run(store->importAsset(writeSource(name, pngBytes()), false));
        EXPECT_TRUE(imported.has_value());
        return *imported;
    }

    bool onDisk(const CustomIconAssetReference& reference) const {
        return std::filesystem::exists(store->assetURL(reference).path());
    }

    static Bytes pngBytes() {
        static const Bytes bytes =
            *platform::linux_host::LinuxImageCodec().encodePNG(*ImageRepresentation::filled(4, 4, {0, 0, 255, 255}));
        return bytes;
    }

    // An icon family with one PNG-coded 128-point member.
    static Bytes icnsBytes() {
        const Bytes png = pngBytes();
        const auto bigEndian = [](Bytes& out, std::size_t value) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
            }
        };
        Bytes bytes = toBytes("icns");
        bigEndian(bytes, 16 + png.size());
        const Bytes member = toBytes("ic07");
        bytes.insert(bytes.end(), member.begin(), member.end());
        bigEndian(bytes, 8 + png.size());
        bytes.insert(bytes.end(), png.begin(), png.end());
        return bytes;
    }

    platform::linux_host::LinuxFileSystem realFiles;
    platform::sim::SimFileSystem faultyFiles{realFiles};
    std::vector<std::string> accessCalls;
    bool grantsAccess = true;
    std::unique_ptr<CustomIconAssetStore> store;
};

} // namespace zelmar::testing
