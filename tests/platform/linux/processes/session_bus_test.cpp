/*
 * Checks how the session bus address is chosen from two environment variables, and what is left in
 * the environment when no bus is found. One table drives the test: each row sets both variables,
 * asks for the address, then lets the code under test change the environment and reads the
 * variable back. The rows share one temporary folder with a real socket, a plain file and an empty
 * folder. Since the environment belongs to the whole process, each row restores it before the next
 * begins.
 */
#include "platform/linux/processes/session_bus.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace zelmar::platform::linux_host {
namespace {

using test_support::TemporaryFolder;

// The two variables the rule reads, set for one case and given back afterwards.
class BusEnvironment {
public:
    // Both old values are saved in the initializer list, which runs before the body overwrites
    // them.
    BusEnvironment(const std::optional<std::string>& address, const std::optional<std::string>& runtime)
        : address_(saved("DBUS_SESSION_BUS_ADDRESS")), runtime_(saved("XDG_RUNTIME_DIR")) {
        assign("DBUS_SESSION_BUS_ADDRESS", address);
        assign("XDG_RUNTIME_DIR", runtime);
    }
    ~BusEnvironment() {
        assign("DBUS_SESSION_BUS_ADDRESS", address_);
        assign("XDG_RUNTIME_DIR", runtime_);
    }

private:
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        // The value is copied because a later setenv may invalidate the pointer getenv returned.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void assign(const char* name, const std::optional<std::string>& value) {
        // No value removes the variable, while an empty string sets it to empty; the cases need
        // both. The 1 makes setenv replace an existing value.
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

    std::optional<std::string> address_;
    std::optional<std::string> runtime_;
};

// A listening socket at `path`, as a bus daemon leaves one.
int listenAt(const std::filesystem::path& path) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the one byte held back keep the path terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
    ::listen(listening, 1);
    // The caller owns the descriptor and has to close it.
    return listening;
}

// The runtime folder is named short: a socket's path has room for 107 bytes.
TEST(SessionBus, KeptWhereNamedOrFound) {
    TemporaryFolder folder;
    const std::filesystem::path withBus = folder / "with-bus";
    const std::filesystem::path withFile = folder / "with-file";
    const std::filesystem::path empty = folder / "empty";
    for (const auto& made : {withBus, withFile, empty}) {
        std::filesystem::create_directories(made);
    }
    const int listening = listenAt(withBus / "bus");
    // A plain file where the socket would be is no bus.
    std::ofstream(withFile / "bus") << "not a socket";

    struct Case {
        const char* name;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
        // No value means that no bus is expected, so goWithoutSessionBusWhenNoneRuns must return
        // false.
        std::optional<std::string> found;
        // Compared only when `address` is missing or empty; a named address must stay as it was.
        std::string addressAfterwards;
    };
    const std::string busSocket = "unix:path=" + (withBus / "bus").string();
    const Case cases[] = {
        {"named", "unix:path=/run/user/1000/bus", empty.string(), "unix:path=/run/user/1000/bus",
         "unix:path=/run/user/1000/bus"},
        {"runtime folder's socket", std::nullopt, withBus.string(), busSocket, ""},
        {"empty address, runtime folder's socket", "", withBus.string(), busSocket, ""},
        {"a file, no socket", std::nullopt, withFile.string(), std::nullopt, kNoSessionBusAddress},
        {"empty runtime folder", std::nullopt, empty.string(), std::nullopt, kNoSessionBusAddress},
        {"no runtime folder", std::nullopt, std::nullopt, std::nullopt, kNoSessionBusAddress},
        {"empty address, no runtime folder", "", std::nullopt, std::nullopt, kNoSessionBusAddress},
    };
    for (const Case& c : cases) {
        BusEnvironment environment(c.address, c.runtime);
        // Asked first, because the next call may rewrite the variable this one reads.
        EXPECT_EQ(sessionBusAddress(), c.found) << c.name;
        EXPECT_EQ(goWithoutSessionBusWhenNoneRuns(), c.found.has_value()) << c.name;
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // An unset variable reads as empty here, so both rows that find the folder's socket expect
        // "".
        EXPECT_EQ(address ? std::string(address) : std::string(),
                  c.address && !c.address->empty() ? *c.address : c.addressAfterwards)
            << c.name;
    }
    ::close(listening);
}

} // namespace
} // namespace zelmar::platform::linux_host
