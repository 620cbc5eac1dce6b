#pragma once

// GameModeMonitoring: whether the system's Game Mode is on, observed only while some palette hides
// during it. Switching the observation off also reports Game Mode as off; `onChange` runs only when
// a notice changed the answer, never for the switch itself. Main thread only.

#include <functional>

namespace zelmar {

class GameModeMonitoring {
public:
    virtual ~GameModeMonitoring() = default;
    virtual void setOnChange(std::function<void()> onChange) = 0;
    virtual void setMonitoring(bool monitoring) = 0;
    virtual bool isActive() const = 0;
};

} // namespace zelmar
