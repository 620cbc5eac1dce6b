#pragma once

// The program's folders pointed into a temporary folder, with the simulated desktop shown and the
// test-host marker removed (the program runs as the user runs it), for one test; the previous
// environment comes back afterwards.

#include "support/temporary_folder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::app {

class ProgramEnvironment {
public:
    explicit ProgramEnvironment(const test_support::TemporaryFolder& folder) {
        set("XDG_CONFIG_HOME", (folder / "config").string());
        set("XDG_CACHE_HOME", (folder / "cache").string());
        set("ZELMAR_SIM_DESKTOP", "1");
        set("ZELMAR_READY_FILE", (folder / "ready").string());
        unset("XCTestConfigurationFilePath");
    }
    ~ProgramEnvironment() {
        for (const auto& [name, value] : saved_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }

private:
    void unset(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::unsetenv(name.c_str());
    }
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace zelmar::app
