#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <string>
#include <vector>

// One thing a clan award gives, and to whom.
struct ClanAwardItem {
    enum EKind : int32_t {
        kClanBonus = 0,
        kMoney = 1,
        kExperience = 2,
        kAbility = 3,
        kArtifact = 4,
        kStuff = 5,
    };
    enum ETarget : int32_t {
        kTargetClan = 0,
        kTargetLeader = 1,
        kTargetAll = 2,
        kTargetTopPaid = 3,
        kTargetTopAttack = 4,
    };

    int32_t kind { -1 };
    // The clan feature index, the ability type or the item prototype id, by kind.
    int32_t id { -1 };
    int32_t count { 1 };
    int32_t maxCount { 0 };
    int32_t rank { 1 };
    int32_t targetKind { -1 };
    int32_t targetNumber { 0 };
};

struct ClanAwardPrize {
    int32_t condition { 0 };
    std::vector<ClanAwardItem> items;
};

// A clan award prototype, read from a "medal" element.
class ClanMedalProto : public Object {
public:
    ClanMedalProto() = default;
    explicit ClanMedalProto(const XMLElement& element);

    // 0 for an invalid award.
    int16_t id { 0 };
    int32_t unique { 0 };
    // Only prizes with at least one item.
    std::vector<ClanAwardPrize> prizes;
};

// The receiver of a prize item: "clan", "leader", "all", "toppaid#N" or "topattack#N". False, kind -1 and number 0
// when the text names none.
bool ParseAwardTarget(const std::string& text, int32_t& kind, int32_t& number);
std::string FormatClanAwardIcon(int32_t id, bool large);
// The language key of the award's title.
std::string ClanAwardTitleKey(int32_t id);
// The hint text of an award prototype; empty for an id it has none for.
std::string FormatClanAwardHint(int32_t id);
