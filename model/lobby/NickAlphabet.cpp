/*
 * Tests a nick's length and characters before it becomes a nick link.
 */
#include "model/lobby/NickAlphabet.h"

#include "gui/TextMarkup.h"

bool IsLinkableNick(const std::string& nick)
{
    return nick.size() >= kLinkNickMinLength && nick.size() <= kLinkNickMaxLength
        && ContainsOnlyChars(nick, kNickCharacters);
}
