#pragma once

// Pasteboard: the general pasteboard as plain text, the form other applications read.
//
// - `clearContents` empties it; `setString` then puts the text there and answers false when the
//   system refused it (the pasteboard is then left empty).
// - `string` reads the text it holds; nothing when it holds no text.
// Main thread only.

#include <optional>
#include <string>

namespace zelmar::platform {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual void clearContents() = 0;
    virtual bool setString(const std::string& text) = 0;
    virtual std::optional<std::string> string() const = 0;
};

} // namespace zelmar::platform
