#pragma once

// The D-Bus session bus as the process finds it. Where no bus is running, the D-Bus library starts
// one of its own on the first connection (autolaunch: dbus-launch, then a dbus-daemon that outlives
// the program) whenever an X display is set, as on a virtual screen; a program must not start a
// system daemon for itself, so it goes without a bus there instead.

#include <optional>
#include <string>

namespace zelmar::platform::linux_host {

// The bus the process would connect to, as far as the environment and the runtime folder tell:
// the address the environment names, else the runtime folder's "bus" socket when one is there;
// none otherwise, where the library would autolaunch one.
std::optional<std::string> sessionBusAddress();

// An address no D-Bus library can connect to, which it refuses without starting anything.
inline constexpr const char* kNoSessionBusAddress = "disabled:";

// Called first thing, before any thread starts: where no session bus runs, names
// kNoSessionBusAddress as the bus for the process and the programs it starts, so that every
// connection fails at once (what needs the bus, such as Qt's accessibility bridge, is then off).
// Answers whether a bus is there.
bool goWithoutSessionBusWhenNoneRuns();

} // namespace zelmar::platform::linux_host
