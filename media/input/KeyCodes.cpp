/*
 * Translates between key names, the program's key codes and virtual keys. Names are searched in a
 * list whose position yields the code; virtual keys come from a table indexed by code and filled
 * at compile time. The way back searches that same table, so the two directions cannot drift
 * apart, but codes that share a virtual key come back as the smallest of them.
 */
#include "media/input/KeyCodes.h"

#include <array>

namespace {

// In code order; "KEY_ALT" and "KEY_RALT" share code 58, so the names after them sit one place later.
constexpr const char* kKeyNames[] = { "KEY_ESCAPE", "KEY_1", "KEY_2", "KEY_3", "KEY_4", "KEY_5", "KEY_6", "KEY_7",
    "KEY_8", "KEY_9", "KEY_0", "KEY_MINUS", "KEY_EQUALS", "KEY_BACK", "KEY_TAB", "KEY_Q", "KEY_W", "KEY_E", "KEY_R",
    "KEY_T", "KEY_Y", "KEY_U", "KEY_I", "KEY_O", "KEY_P", "KEY_LBRACKET", "KEY_RBRACKET", "KEY_RETURN", "KEY_LCONTROL",
    "KEY_A", "KEY_S", "KEY_D", "KEY_F", "KEY_G", "KEY_H", "KEY_J", "KEY_K", "KEY_L", "KEY_SEMICOLON", "KEY_APOSTROPHE",
    "KEY_GRAVE", "KEY_LSHIFT", "KEY_BACKSLASH", "KEY_Z", "KEY_X", "KEY_C", "KEY_V", "KEY_B", "KEY_N", "KEY_M",
    "KEY_COMMA", "KEY_PERIOD", "KEY_SLASH", "KEY_RSHIFT", "KEY_MULTIPLY", "KEY_LMENU", "KEY_LALT", "KEY_ALT",
    "KEY_RALT", "KEY_SPACE", "KEY_CAPITAL", "KEY_F1", "KEY_F2", "KEY_F3", "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7",
    "KEY_F8", "KEY_F9", "KEY_F10", "KEY_NUMLOCK", "KEY_SCROLL", "KEY_NUMPAD7", "KEY_NUMPAD8", "KEY_NUMPAD9",
    "KEY_SUBTRACT", "KEY_NUMPAD4", "KEY_NUMPAD5", "KEY_NUMPAD6", "KEY_ADD", "KEY_NUMPAD1", "KEY_NUMPAD2", "KEY_NUMPAD3",
    "KEY_NUMPAD0", "KEY_DECIMAL", "KEY_OEM_102", "KEY_F11", "KEY_F12", "KEY_F13", "KEY_F14", "KEY_F15", "KEY_KANA",
    "KEY_ABNT_C1", "KEY_CONVERT", "KEY_NOCONVERT", "KEY_YEN", "KEY_ABNT_C2", "KEY_NUMPADEQUALS", "KEY_PREVTRACK",
    "KEY_AT", "KEY_COLON", "KEY_UNDERLINE", "KEY_KANJI", "KEY_STOP", "KEY_AX", "KEY_UNLABELED", "KEY_NEXTTRACK",
    "KEY_NUMPADENTER", "KEY_RCONTROL", "KEY_MUTE", "KEY_CALCULATOR", "KEY_PLAYPAUSE", "KEY_MEDIASTOP", "KEY_VOLUMEDOWN",
    "KEY_VOLUMEUP", "KEY_WEBHOME", "KEY_NUMPADCOMMA", "KEY_DIVIDE", "KEY_SYSRQ", "KEY_RMENU", "KEY_PAUSE", "KEY_HOME",
    "KEY_UP", "KEY_PRIOR", "KEY_LEFT", "KEY_RIGHT", "KEY_END", "KEY_DOWN", "KEY_NEXT", "KEY_INSERT", "KEY_DELETE",
    "KEY_LWIN", "KEY_RWIN", "KEY_APPS", "KEY_POWER", "KEY_SLEEP", "KEY_WAKE", "KEY_WEBSEARCH", "KEY_WEBFAVORITES",
    "KEY_WEBREFRESH", "KEY_WEBSTOP", "KEY_WEBFORWARD", "KEY_WEBBACK", "KEY_MYCOMPUTER", "KEY_MAIL", "KEY_PGUP",
    "KEY_PGDN", "KEY_MEDIASELECT" };

// 149 names for codes 0 to 148: code 0 has no name and code 58 has two, so the counts agree.
static_assert(std::size(kKeyNames) == kKeyCodeCount);

// Position of "KEY_RALT", the first name whose position equals its code.
constexpr int kSharedAltIndex = 58;

// Entries not set below stay 0, meaning no virtual key. As the table is a constant expression, a
// code outside the array would stop the build.
constexpr std::array<int, kKeyCodeCount> MakeVirtualKeys()
{
    std::array<int, kKeyCodeCount> keys {};
    auto set = [&keys](int code, int virtualKey) { keys[code] = virtualKey; };
    auto range = [&keys](int firstCode, int lastCode, int firstKey) {
        for (int code = firstCode; code <= lastCode; ++code)
            keys[code] = firstKey + (code - firstCode);
    };
    set(1, 27);
    // Codes 2 to 10 become '1' to '9'. Zero is set by itself because its key follows 9 while its
    // character precedes '1'.
    range(2, 10, '1');
    set(11, '0');
    set(12, 189);
    set(13, 187);
    set(14, 8);
    set(15, 9);
    // The loop bound of 10 leaves out the string's terminator; letters serve as their own virtual
    // keys.
    const char topRow[] = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i)
        set(16 + i, topRow[i]);
    set(26, 219);
    set(27, 221);
    set(28, 13);
    set(29, 17);
    const char middleRow[] = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i)
        set(30 + i, middleRow[i]);
    set(39, 186);
    set(40, 222);
    set(41, 192);
    set(42, 16);
    set(43, 220);
    const char bottomRow[] = "ZXCVBNM";
    for (int i = 0; i < 7; ++i)
        set(44 + i, bottomRow[i]);
    set(51, 188);
    set(52, 190);
    set(53, 191);
    set(54, 16);
    set(55, 106);
    set(56, 93);
    set(58, 18);
    set(59, 32);
    // Code 61 gives 112 and code 70 gives 121; the next two values, 122 and 123, belong to codes
    // 87 and 88, out of this run.
    range(61, 70, 112);
    set(71, 144);
    set(72, 145);
    // The numpad needs one range per row: codes run from the top row down, while virtual keys
    // count up from the bottom row.
    range(73, 75, 103);
    set(76, 109);
    range(77, 79, 100);
    set(80, 107);
    range(81, 83, 97);
    set(84, 96);
    set(85, 110);
    set(87, 122);
    set(88, 123);
    set(108, 13);
    set(109, 17);
    set(118, 111);
    set(120, 93);
    set(121, 19);
    set(122, 36);
    set(123, 38);
    set(125, 37);
    set(126, 39);
    set(127, 35);
    set(128, 40);
    set(130, 45);
    set(131, 46);
    set(132, 91);
    set(133, 92);
    set(134, 93);
    set(146, 33);
    set(147, 34);
    return keys;
}

constexpr std::array<int, kKeyCodeCount> kVirtualKeys = MakeVirtualKeys();

}

int KeyCodeFromName(const std::string& name)
{
    for (int i = 0; i < kKeyCodeCount; ++i) {
        // Position 0, "KEY_ESCAPE", gives 1; position 57, "KEY_ALT", gives 58; position 58,
        // "KEY_RALT", gives 58 too, and from there position and code are equal.
        if (name == kKeyNames[i])
            return i < kSharedAltIndex ? i + 1 : i;
    }
    return 0;
}

int KeyToVirtualKey(int code)
{
    if (code <= 0 || code >= kKeyCodeCount)
        return 0;
    return kVirtualKeys[code];
}

int VirtualKeyToKey(int virtualKey)
{
    // Zero marks unmapped codes in the table; without this check it would match code 57, the first
    // of them.
    if (virtualKey == 0)
        return 0;
    // Ascending order makes the smallest code win: 13 gives 28, though code 108 has it as well.
    for (int code = 1; code < kKeyCodeCount; ++code) {
        if (kVirtualKeys[code] == virtualKey)
            return code;
    }
    return 0;
}
