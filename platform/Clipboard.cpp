/*
 * Passes text between the program and SDL's clipboard, converting between the program's code page
 * and UTF-8. It also remembers the last copy made through ClipboardSetText, so ClipboardGetText
 * can return the marked-up form as long as the clipboard's text still matches.
 */
#include "platform/Clipboard.h"

#include "platform/CodePage.h"

#include <SDL.h>

namespace platform {

namespace {

// The last copy of this process: its plain text as the clipboard holds it, and its marked-up form.
struct OwnCopy {
    std::string utf8;
    std::string withCodes;
};

OwnCopy& Own()
{
    static OwnCopy copy;
    return copy;
}

bool SetUtf8(const std::string& utf8)
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string GetUtf8()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::string();
    std::string utf8(text);
    // SDL hands over ownership of the string, which must go back through SDL_free.
    SDL_free(text);
    return utf8;
}

}

bool SetClipboardText(const std::string& text)
{
    return SetUtf8(CodePageToUtf8(text));
}

std::string GetClipboardText()
{
    return ConvertUtf8ToCodePage(GetUtf8());
}

bool ClipboardSetText(const std::string& text, const std::string& withCodes)
{
    std::string utf8 = CodePageToUtf8(text);
    if (!SetUtf8(utf8))
        return false;
    // Recorded only after the clipboard took the text, so a refused copy leaves the earlier pair
    // intact.
    Own() = OwnCopy { utf8, withCodes.empty() ? text : withCodes };
    return true;
}

std::string ClipboardGetText(bool preferOwn)
{
    std::string utf8 = GetUtf8();
    if (preferOwn && !utf8.empty() && utf8 == Own().utf8)
        return Own().withCodes;
    return ConvertUtf8ToCodePage(utf8);
}

}
