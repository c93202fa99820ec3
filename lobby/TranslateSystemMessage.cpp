/*
 * Sends "$" texts to the language resources and returns others unchanged.
 */
#include "lobby/TranslateSystemMessage.h"

#include "gui/LanguageResources.h"

std::string TranslateSystemMessage(const std::string& text)
{
    if (text.empty() || text[0] != '$')
        return text;
    return LanguageResources::Instance()->Translate(text);
}
