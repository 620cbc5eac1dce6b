#pragma once

// Windows executables for the Wine icon tests: a tiny PE image whose one group icon holds `icon`
// (a PNG-coded image, as icons of current programs are), written where a test wants it.

#include "support/icons/pe_image_builder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zelmar::test_support {

inline std::vector<std::uint8_t> windowsExecutableWithIcon(const std::vector<std::uint8_t>& icon) {
    PEImageBuilder builder;
    builder.root = PEImageBuilder::iconTree(PEImageBuilder::groupIcon({{1, static_cast<std::uint32_t>(icon.size())}}),
                                            {{1, icon}});
    return builder.build();
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zelmar::test_support
