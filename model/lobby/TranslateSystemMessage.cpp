/*
 * Turns a raw system message into display text. The message is split into fields and each is
 * resolved as it is cut out, so arguments are already translated, or replaced by area titles and
 * clan markup, when they reach the template. The first field then serves as that template and
 * takes the others in order. Texts, areas and clans come from shared singletons, so the result
 * depends on what these hold at the time of the call.
 */
#include "model/lobby/TranslateSystemMessage.h"

#include "core/util/NumberParsing.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"

#include <deque>

namespace {

constexpr size_t kMinSystemText = 4;
constexpr size_t kMinKeyField = 4;
constexpr size_t kMinIdField = 3;
constexpr const char* kAreaField = "A~";
constexpr const char* kClanField = "C~";
constexpr size_t kMarkupLookahead = 4;
constexpr char kFieldSeparator = '|';
constexpr const char* kArgumentMark = "%s";

// The id after the two-character mark, cut to 16 bits.
int16_t FieldId(const std::string& field)
{
    return StringToShort(field.substr(2));
}

std::string AreaTitle(const std::string& field)
{
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(FieldId(field));
    return area ? area->GetTitle() : field;
}

std::string ClanName(const std::string& field)
{
    const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
    // FieldId gives a signed value; the cast restores ids above 32767, so 40000, held as -25536,
    // is looked up as 40000 again.
    IntrusivePtr<ClanTag> clan = clans ? clans->FindClan(static_cast<uint16_t>(FieldId(field))) : nullptr;
    return clan ? clan->GetNameMarkup() : field;
}

std::string TranslateField(const std::string& field)
{
    if (field.size() >= kMinKeyField && field[0] == '$')
        return LanguageResources::Instance()->Translate(field);
    if (field.size() >= kMinIdField && field.starts_with(kAreaField))
        return AreaTitle(field);
    if (field.size() >= kMinIdField && field.starts_with(kClanField))
        return ClanName(field);
    return field;
}

// The "|"-separated fields; a "|" inside inline markup "#{...}" does not split, except as the last character.
std::deque<std::string> SplitFields(const std::string& text)
{
    // The added separator closes the last field inside the loop and guarantees at least one field,
    // which the caller's front() needs: "a|b" is scanned as "a|b|" and gives "a" and "b".
    const std::string scanned = text + kFieldSeparator;
    const size_t length = scanned.size();
    std::deque<std::string> fields;
    bool inMarkup = false;
    size_t start = 0;
    for (size_t position = 0; position < length; ++position) {
        const char c = scanned[position];
        if (c == '#' && position + kMarkupLookahead < length && scanned[position + 1] == '{') {
            inMarkup = true;
            continue;
        }
        if (inMarkup && c == '}')
            inMarkup = false;
        if (c == kFieldSeparator && (!inMarkup || position == length - 1)) {
            fields.push_back(TranslateField(scanned.substr(start, position - start)));
            start = position + 1;
        }
    }
    return fields;
}

} // namespace

std::string TranslateSystemMessage(const std::string& text)
{
    if (text.size() < kMinSystemText)
        return text;
    std::deque<std::string> arguments = SplitFields(text);
    std::string result = arguments.front();
    arguments.pop_front();
    // TranslateField leaves keys shorter than four characters alone, so a template such as "$ab"
    // is first translated here.
    if (!result.empty() && result[0] == '$')
        result = LanguageResources::Instance()->Translate(result);
    size_t mark = result.find(kArgumentMark);
    while (!arguments.empty() && mark != std::string::npos) {
        result.replace(mark, 2, arguments.front());
        arguments.pop_front();
        mark = result.find(kArgumentMark);
    }
    for (const std::string& argument : arguments)
        result += kFieldSeparator + argument;
    return result;
}
