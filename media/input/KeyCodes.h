#pragma once

#include <string>

// The program's key codes, 1 to 148 (0: none), named "KEY_..." in layouts.
inline constexpr int kKeyCodeCount = 149;

inline constexpr int KEY_ESCAPE = 1;
inline constexpr int KEY_BACK = 14;
inline constexpr int KEY_TAB = 15;
inline constexpr int KEY_LSHIFT = 42;
inline constexpr int KEY_RETURN = 28;
inline constexpr int KEY_LCONTROL = 29;
inline constexpr int KEY_Y = 21;
inline constexpr int KEY_A = 30;
inline constexpr int KEY_D = 32;
inline constexpr int KEY_Z = 44;
inline constexpr int KEY_X = 45;
inline constexpr int KEY_C = 46;
inline constexpr int KEY_V = 47;
inline constexpr int KEY_RSHIFT = 54;
inline constexpr int KEY_LMENU = 56;
inline constexpr int KEY_LALT = 57;
inline constexpr int KEY_ALT = 58;
inline constexpr int KEY_CAPITAL = 60;
inline constexpr int KEY_F1 = 61;
inline constexpr int KEY_NUMPADENTER = 108;
inline constexpr int KEY_RCONTROL = 109;
inline constexpr int KEY_RMENU = 120;
inline constexpr int KEY_HOME = 122;
inline constexpr int KEY_UP = 123;
inline constexpr int KEY_PRIOR = 124;
inline constexpr int KEY_LEFT = 125;
inline constexpr int KEY_RIGHT = 126;
inline constexpr int KEY_END = 127;
inline constexpr int KEY_DOWN = 128;
inline constexpr int KEY_INSERT = 130;
inline constexpr int KEY_DELETE = 131;
inline constexpr int KEY_LWIN = 132;
inline constexpr int KEY_RWIN = 133;
inline constexpr int KEY_PGUP = 146;
inline constexpr int KEY_PGDN = 147;
inline constexpr int KEY_1 = 2;
inline constexpr int KEY_2 = 3;
inline constexpr int KEY_3 = 4;
inline constexpr int KEY_Q = 16;
inline constexpr int KEY_E = 18;
inline constexpr int KEY_I = 23;
inline constexpr int KEY_F = 33;
inline constexpr int KEY_GRAVE = 41;

// The whole name, letter case included; 0 for a name not in the list.
int KeyCodeFromName(const std::string& name);
// The virtual key (HGEK_* numbering, as Input_GetKeyState reads it) of a code, 0 for none.
int KeyToVirtualKey(int code);
// The smallest code with that virtual key, 0 for none.
int VirtualKeyToKey(int virtualKey);
