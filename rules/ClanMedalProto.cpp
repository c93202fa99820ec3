/*
 * Builds clan award prototypes from XML and formats their icons, title keys and hints. The
 * constructor walks the element's children and hands prize elements to ReadPrize, which lets
 * ReadItem judge each child and keeps the accepted ones. Names become indexes through the ability
 * and clan bonus tables, and receivers through ParseAwardTarget. The formatting functions work
 * from an award id alone: hints come from a fixed table of id ranges, not from the parsed
 * prototypes.
 */
#include "rules/ClanMedalProto.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "rules/AbilityTypeNames.h"
#include "rules/ClanBonusNames.h"

#include <algorithm>
#include <array>

namespace {

// The order must match ClanAwardItem::ETarget, because ParseAwardTarget casts the position to the
// kind. The # is part of the prefix, so that what follows it is the number alone.
constexpr std::array<const char*, 5> kTargetWords = { "clan", "leader", "all", "toppaid#", "topattack#" };
constexpr int32_t kMaxArtifactRank = 15;

// The values of an award hint: none, an ordinal word ("n1".."n10") or a number, then maybe a second number.
struct AwardHintRow {
    enum EFirst : int8_t {
        kNoValues,
        kOrdinal,
        kNumber,
    };

    // Both ends are inclusive, and an id's offset from firstId indexes the value arrays, so a row
    // can span at most 10 ids.
    int16_t firstId;
    int16_t lastId;
    const char* key;
    EFirst firstKind;
    std::array<int32_t, 10> firstValues;
    // 0 means that the hint takes no second number.
    std::array<int32_t, 10> secondValues;
};

constexpr std::array<int32_t, 10> kAwardHintOrdinals = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

// The ranges don't overlap, so at most one row fits an id; ids in the gaps, such as 111, have no
// hint. A value list shorter than its range would leave zeros for the last ids.
constexpr std::array<AwardHintRow, 26> kAwardHintRows = { {
    { 101, 110, "clan.awardhint100", AwardHintRow::kOrdinal, kAwardHintOrdinals, {} },
    { 121, 123, "clan.awardhint120", AwardHintRow::kNumber, { 10, 5, 3 }, {} },
    { 131, 134, "clan.awardhint130", AwardHintRow::kNumber, { 30, 18, 8, 3 }, {} },
    { 201, 210, "clan.awardhint200", AwardHintRow::kOrdinal, kAwardHintOrdinals, {} },
    { 221, 223, "clan.awardhint220", AwardHintRow::kNumber, { 10, 5, 3 }, {} },
    { 231, 234, "clan.awardhint230", AwardHintRow::kNumber, { 50, 20, 10, 5 }, {} },
    { 301, 310, "clan.awardhint300", AwardHintRow::kNumber, { 15, 12, 10, 7, 6, 5, 4, 3, 2, 1 }, {} },
    { 311, 320, "clan.awardhint301", AwardHintRow::kOrdinal, kAwardHintOrdinals, {} },
    { 321, 323, "clan.awardhint320", AwardHintRow::kNumber, { 60, 40, 20 }, {} },
    { 331, 334, "clan.awardhint330", AwardHintRow::kNumber, { 12, 8, 5, 3 }, {} },
    { 401, 410, "clan.awardhint400", AwardHintRow::kOrdinal, kAwardHintOrdinals, {} },
    { 421, 423, "clan.awardhint420", AwardHintRow::kNumber, { 10, 5, 3 }, {} },
    { 431, 434, "clan.awardhint430", AwardHintRow::kNumber, { 30, 18, 8, 3 }, {} },
    { 501, 510, "clan.awardhint500", AwardHintRow::kOrdinal, kAwardHintOrdinals, { 3, 3, 5, 40, 50, 60, 70, 80, 90, 100 } },
    { 521, 523, "clan.awardhint520", AwardHintRow::kNumber, { 8, 5, 3 }, {} },
    { 531, 534, "clan.awardhint530", AwardHintRow::kNumber, { 30, 18, 8, 3 }, {} },
    { 601, 610, "clan.awardhint600", AwardHintRow::kNumber,
        { 600000, 500000, 400000, 350000, 300000, 250000, 200000, 150000, 100000, 50000 }, {} },
    { 621, 623, "clan.awardhint620", AwardHintRow::kNumber, { 10, 5, 3 }, { 250000, 250000, 250000 } },
    { 631, 634, "clan.awardhint630", AwardHintRow::kNumber, { 400000, 400000, 400000, 400000 }, { 30, 18, 8, 3 } },
    { 701, 703, "clan.awardhint700", AwardHintRow::kNumber, { 12, 8, 4 }, {} },
    { 801, 801, "clan.awardhint801", AwardHintRow::kNumber, { 15 }, {} },
    { 802, 803, "clan.awardhint802", AwardHintRow::kNumber, { 3, 5 }, { 10, 5 } },
    { 901, 901, "clan.awardhint901", AwardHintRow::kNoValues, {}, {} },
    { 902, 903, "clan.awardhint902", AwardHintRow::kNumber, { 3, 5 }, {} },
    { 1001, 1001, "clan.awardhint1001", AwardHintRow::kNumber, { 15 }, {} },
    { 1002, 1003, "clan.awardhint1002", AwardHintRow::kNumber, { 3, 5 }, { 10, 5 } },
} };

// The attribute as an integer; the fallback when it is absent.
int32_t IntAttribute(const XMLElement& element, const char* name, int32_t fallback)
{
    // The presence test tells an absent attribute from one written as 0.
    return element.attributes.contains(name) ? StringToInt(element.GetAttribute(name)) : fallback;
}

// The item of a prize child; false when the child gives nothing a clan can get.
bool ReadItem(const std::string& tag, const XMLElement& element, ClanAwardItem& item)
{
    // A count of 0 or less is raised to 1.
    item.count = std::max(IntAttribute(element, "count", item.count), 1);
    item.maxCount = IntAttribute(element, "maxcount", item.maxCount);
    // The result isn't checked: an item without a known receiver is kept, with targetKind -1.
    ParseAwardTarget(element.GetAttribute("target"), item.targetKind, item.targetNumber);
    if (tag == "clanbonus") {
        // A clan bonus goes to the clan whatever its target attribute says, so this has to come
        // after the target is parsed.
        item.targetKind = ClanAwardItem::kTargetClan;
        item.id = FindClanBonus(element.GetAttribute("name"));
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
        // Without a rank attribute the item keeps rank 1, which passes the check below; ranks 0
        // and 16 are rejected.
        item.rank = IntAttribute(element, "rank", item.rank);
        item.kind = ClanAwardItem::kArtifact;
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
        // The condition belongs to the prize as a whole, so it may stand anywhere among the items.
        if (child.first == "condition") {
            prize.condition = StringToInt(child.second->text);
            continue;
        }
        // A fresh item for each child keeps the values of a rejected one out of the next.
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
            // The element's presence is what counts; its text isn't read.
            unique = 1;
        } else if (child.first == "prize") {
            ClanAwardPrize prize = ReadPrize(*child.second);
            if (!prize.items.empty())
                prizes.push_back(std::move(prize));
        }
    }
    // Checked after the loop, so that the logged id is known wherever it stands among the
    // children.
    if (prizes.empty())
        LogLine(LogLevelWarning) << "Clan Award prize is not specified! ID: " << int32_t { id };
}

// Matches by prefix: "toppaid#3" gives kind 3 and number 3, "leader" gives kind 1 and number 0,
// and "toppaid" without the # matches nothing.
bool ParseAwardTarget(const std::string& text, int32_t& kind, int32_t& number)
{
    // Reset first, so a caller that ignores the result still finds -1 and 0 when no word matches.
    kind = -1;
    number = 0;
    for (size_t word = 0; word < kTargetWords.size(); ++word) {
        const std::string prefix = kTargetWords[word];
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
    // Id 101 gives "#{clanaward101}" when large and "#{clanaward101s}" when small.
    return "#{clanaward" + std::to_string(id) + (large ? "}" : "s}");
}

std::string ClanAwardTitleKey(int32_t id)
{
    return "clan.award" + std::to_string(id);
}

std::string FormatClanAwardHint(int32_t id)
{
    for (const AwardHintRow& row : kAwardHintRows) {
        if (id < row.firstId || id > row.lastId)
            continue;
        const std::string text = Text(row.key);
        if (row.firstKind == AwardHintRow::kNoValues)
            return text;
        // Id 622 falls into the row that starts at 621, so the index is 1 and the hint gets 5 and
        // 250000.
        const size_t index = static_cast<size_t>(id - row.firstId);
        const int32_t value = row.firstValues[index];
        // An ordinal is a language text of its own, looked up under a key such as "n3", and enters
        // the hint as a word instead of a number.
        const FormatArgument first = row.firstKind == AwardHintRow::kOrdinal
            ? FormatArgument(Text("n" + std::to_string(value)))
            : FormatArgument(value);
        if (row.secondValues[index] == 0)
            return FormatText(text, { first });
        return FormatText(text, { first, row.secondValues[index] });
    }
    return "";
}
