/*
 * Answers key queries by turning program codes into virtual keys and asking the engine. ScanKeys
 * reduces the held keys to one modifier and one main key, each the first hit in a fixed order, so
 * those orders decide which key wins when several are held.
 */
#include "media/input/Keyboard.h"

#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "platform/HGE.h"

#include <array>
#include <vector>

namespace {

// Both Shift codes share one virtual key, as do both Ctrl codes, so the one listed first is the
// one reported.
constexpr std::array<int, 10> kModifierOrder { KEY_RSHIFT, KEY_LSHIFT, KEY_RCONTROL, KEY_LCONTROL, KEY_ALT, KEY_LALT,
    KEY_RMENU, KEY_LMENU, KEY_RWIN, KEY_LWIN };

std::vector<int> MakeScanOrder()
{
    std::vector<int> order;
    auto range = [&order](int first, int last) {
        for (int code = first; code <= last; ++code)
            order.push_back(code);
    };
    // Return comes first so that it wins over any other held key; the range after it stops at 27,
    // just short of its code.
    order.push_back(KEY_RETURN);
    range(1, 27);
    order.push_back(KEY_LCONTROL);
    order.push_back(KEY_RCONTROL);
    range(30, 41);
    range(43, 53);
    order.push_back(55);
    range(59, 108);
    range(110, 119);
    range(121, 131);
    range(134, 145);
    order.push_back(148);
    order.push_back(KEY_PGUP);
    order.push_back(KEY_PGDN);
    return order;
}

const std::vector<int> kScanOrder = MakeScanOrder();

}

Keyboard::Keyboard()
    : InputDevice(kKeyboard)
{
}

bool Keyboard::IsKeyUp(int code) const
{
    // With no engine every key counts as up.
    return !IsKeyDown(code);
}

bool Keyboard::IsKeyDown(int code) const
{
    return Engine() && Engine()->Input_GetKeyState(KeyToVirtualKey(code));
}

int Keyboard::GetLastKey() const
{
    int virtualKey = Engine() ? Engine()->Input_GetKey() : 0;
    // Tested before the translation, so a key without a program code still counts as input.
    if (virtualKey != 0)
        InputManager::Instance()->NoteInput();
    return VirtualKeyToKey(virtualKey);
}

int Keyboard::GetChar()
{
    return Engine() ? Engine()->Input_GetChar() : 0;
}

int Keyboard::GetModifierKey() const
{
    for (int code : kModifierOrder) {
        if (IsKeyDown(code))
            return code;
    }
    return 0;
}

int Keyboard::ScanKeys(int& modifier)
{
    // Cleared before the early return, so no key from an earlier scan remains.
    modifier = 0;
    m_currentKey = 0;
    // Most frames hold no key: one look at the held set spares both scans.
    if (!Engine() || !Engine()->Input_IsAnyKeyHeld())
        return 0;
    modifier = GetModifierKey();
    for (int code : kScanOrder) {
        if (IsKeyDown(code)) {
            m_currentKey = code;
            break;
        }
    }
    return m_currentKey;
}
