#pragma once

// The service's end of its one client connection: the sequenced-packet socket the client handed it
// as descriptor 3. Before any message is read the peer is checked: it must run as this user and
// its executable (the bundle around it, when it sits in one) must satisfy the client requirement
// under the platform's code signing, and it must still be the process the socket was made with.
// A peer that fails gets no message and its connection is closed.
//
// `serveDockTileConnection` then answers the client's messages with one service object until the
// connection ends or sends something that is not a message; either way the worker is terminated.

#include "docktile/service/zelmar_dock_tile_service.h"

#include "platform/apps/code_signing.h"

#include "foundation/expected.h"

#include <memory>
#include <string>

namespace zelmar {

// The peer's failure, for the log.
Expected<void, std::string> verifyDockTileClient(int socket, const platform::CodeSigning& codeSigning,
                                                 const std::string& requirement);

// The code object a process's executable belongs to: X for X/Contents/MacOS/<program> when
// X/Contents/Info.plist exists, else the executable itself.
std::string codePathOfExecutable(const std::string& executable);

void serveDockTileConnection(int socket, const std::shared_ptr<ZelmarDockTileService>& service);

} // namespace zelmar
