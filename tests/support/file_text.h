#pragma once

// The whole text of a file, as a test reads a log or a report; empty when there is no file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zelmar::test_support {

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace zelmar::test_support
