#pragma once

// A big folder for the folder-contents benchmarks: `count` entries named by their number, one in
// ten a folder ("Folder 0", "Document 1.txt" …), made under `folder`.

#include <filesystem>
#include <fstream>
#include <string>

namespace zelmar::bench {

inline std::filesystem::path makeNumberedFolder(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int index = 0; index < count; ++index) {
        if (index % 10 == 0) {
            std::filesystem::create_directory(folder / ("Folder " + std::to_string(index)));
        } else {
            std::ofstream(folder / ("Document " + std::to_string(index) + ".txt")) << index;
        }
    }
    return folder;
}

} // namespace zelmar::bench
