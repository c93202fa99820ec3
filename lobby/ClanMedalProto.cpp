/*
 * Builds a clan award prototype from its XML element: an id, a unique mark and prizes, where a
 * prize is a condition with the items given for it. The constructor walks the children and hands a
 * "prize" to ReadPrize, which passes its children other than "condition" to ReadItem. Items that
 * ReadItem refuses and prizes left without items are dropped, so a stored prize has at least one
 * item. ParseAwardTarget turns a target word into a kind and a number, and two small helpers turn
 * an award id into icon markup and a title key.
 */
#include "lobby/ClanMedalProto.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "lobby/AbilityTypeNames.h"
#include "lobby/ClanData.h"

#include <algorithm>
#include <array>

namespace {

// A word's index here is the target kind it yields, so reordering changes the meaning of parsed
// awards. The words ending in "#" are followed by a number.
constexpr std::array<const char*, 5> kTargetWords = { "clan", "leader", "all", "toppaid#", "topattack#" };
constexpr int32_t kMaxArtifactRank = 15;

// The attribute as an integer; the fallback when it is absent.
int32_t IntAttribute(const XMLElement& element, const char* name, int32_t fallback)
{
    return element.attributes.contains(name) ? StringToInt(element.GetAttribute(name)) : fallback;
}

// The item of a prize child; false when the child gives nothing a clan can get.
bool ReadItem(const std::string& tag, const XMLElement& element, ClanAwardItem& item)
{
    // A count below 1 is raised to 1, so count="0" still gives one piece.
    item.count = std::max(IntAttribute(element, "count", item.count), 1);
    item.maxCount = IntAttribute(element, "maxcount", item.maxCount);
    ParseAwardTarget(element.GetAttribute("target"), item.targetKind, item.targetNumber);
    // This overrides the target parsed above: a clan bonus goes to the clan whatever its "target"
    // attribute says.
    if (tag == "clanbonus") {
        item.targetKind = ClanAwardItem::kTargetClan;
        item.id = ClanFeatures::FindByName(element.GetAttribute("name"));
        item.kind = ClanAwardItem::kClanBonus;
        return item.id >= 0;
    }
    if (tag == "money") {
        item.kind = ClanAwardItem::kMoney;
        return true;
    }
    if (tag == "experience") {
        item.kind = ClanAwardItem::kExperience;
        return true;
    }
    if (tag == "ability") {
        item.id = FindAbilityType(element.GetAttribute("name"));
        item.kind = ClanAwardItem::kAbility;
        return item.id >= 0;
    }
    if (tag == "artifact") {
        item.rank = IntAttribute(element, "rank", item.rank);
        item.kind = ClanAwardItem::kArtifact;
        // Ranks 1 to 15 pass; 0 or 16 makes the caller drop the item.
        return item.rank >= 1 && item.rank <= kMaxArtifactRank;
    }
    if (tag == "stuff") {
        item.id = IntAttribute(element, "protoid", item.id);
        item.kind = ClanAwardItem::kStuff;
        return true;
    }
    return false;
}

ClanAwardPrize ReadPrize(const XMLElement& element)
{
    ClanAwardPrize prize;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "condition") {
            prize.condition = StringToInt(child.second->text);
            continue;
        }
        ClanAwardItem item;
        if (ReadItem(child.first, *child.second, item))
            prize.items.push_back(item);
    }
    return prize;
}

}

ClanMedalProto::ClanMedalProto(const XMLElement& element)
{
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "id") {
            id = StringToShort(child.second->text);
        } else if (child.first == "unique") {
            unique = 1;
        } else if (child.first == "prize") {
            ClanAwardPrize prize = ReadPrize(*child.second);
            if (!prize.items.empty())
                prizes.push_back(std::move(prize));
        }
    }
    // A prototype without prizes is still usable as an object; it just gets logged.
    if (prizes.empty())
        LogLine(LogLevelWarning) << "Clan Award prize is not specified! ID: " << int32_t { id };
}

bool ParseAwardTarget(const std::string& text, int32_t& kind, int32_t& number)
{
    kind = -1;
    number = 0;
    for (size_t word = 0; word < kTargetWords.size(); ++word) {
        const std::string prefix = kTargetWords[word];
        // Searching back from position 0 can match at the very start alone, so this is a prefix
        // test. "toppaid#10" passes three words, matches at index 3 and gives kind 3, number 10;
        // plain "leader" gives kind 1, number 0. Empty or unknown text leaves -1 and 0.
        if (text.rfind(prefix, 0) != 0)
            continue;
        kind = static_cast<int32_t>(word);
        if (text.size() > prefix.size())
            number = StringToInt(text.substr(prefix.size()));
        return true;
    }
    return false;
}

std::string FormatClanAwardIcon(int32_t id, bool large)
{
    // Id 7 gives "#{clanaward7}" when large and "#{clanaward7s}" when small.
    return "#{clanaward" + std::to_string(id) + (large ? "}" : "s}");
}

std::string ClanAwardTitleKey(int32_t id)
{
    return "clan.award" + std::to_string(id);
}
