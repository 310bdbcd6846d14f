// The base of every object whose methods are bound into button or timer callbacks (scenes, panels,
// dialogs). It carries no state: it marks the objects a callback may point into and gives them a
// virtual destructor, so such an object can be deleted through this base.
#pragma once

class CCallbackTarget {
public:
    CCallbackTarget() = default;
    virtual ~CCallbackTarget() = default;
};
