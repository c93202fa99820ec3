#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>
#include <string>

class HGE;

// One input device read from the engine's input state; holds a reference on the engine.
class InputDevice : public Object {
public:
    enum EKind {
        kKeyboard = 1,
        kMouse = 2,
    };

    explicit InputDevice(int32_t kind);
    ~InputDevice() override;

    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    virtual bool Update() { return true; }
    // Returns whether the flag changed.
    virtual bool SetEnabled(bool enabled);

    bool IsEnabled() const { return m_enabled; }
    int32_t GetKind() const { return m_kind; }

protected:
    HGE* Engine() const { return m_hge; }

private:
    bool m_enabled { false };
    int32_t m_kind { 0 };
    HGE* m_hge { nullptr };
};
