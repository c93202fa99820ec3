/*
 * Pairs each device's hgeCreate with one Release, and reports an enable call as a change only when
 * the flag differs.
 */
#include "media/input/InputDevice.h"

#include "platform/HGE.h"

InputDevice::InputDevice(int32_t kind)
    : m_kind(kind)
    , m_hge(hgeCreate(HGE_VERSION))
{
}

InputDevice::~InputDevice()
{
    if (m_hge)
        m_hge->Release();
}

bool InputDevice::SetEnabled(bool enabled)
{
    bool changed = enabled != m_enabled;
    m_enabled = enabled;
    return changed;
}
