#pragma once

// The one operation that a screen switch runs at its switch point; owned by the transition.
class Action {
public:
    virtual ~Action() = default;
    virtual void Execute() = 0;
};
