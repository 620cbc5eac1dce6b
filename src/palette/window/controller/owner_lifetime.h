#pragma once

// OwnerLifetime: a weak handle on the object that owns a part. A part guards every closure it hands
// to windows, monitors and tasks with it: while such a closure runs it holds the whole owner (and
// with it every sibling part) alive; once the owner is gone, or while it is being destroyed, the
// closure does nothing and answers a default value.
// Main thread only.

#include <memory>
#include <utility>

namespace zelmar {

class OwnerLifetime {
public:
    OwnerLifetime() = default;
    explicit OwnerLifetime(std::weak_ptr<const void> owner) : owner_(std::move(owner)) {}

    template <typename Body> auto guard(Body body) const {
        return [owner = owner_, body = std::move(body)](auto&&... args) {
            using Result = decltype(body(std::forward<decltype(args)>(args)...));
            if (const auto alive = owner.lock()) {
                return body(std::forward<decltype(args)>(args)...);
            }
            return Result();
        };
    }

private:
    std::weak_ptr<const void> owner_;
};

} // namespace zelmar
