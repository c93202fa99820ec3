/*
 * Builds a weapon prototype from its XML element. The base class reads the element first, then the
 * constructor walks the children and hands each to ReadField and to ReadDamageValue. ReadField
 * treats the special fields itself and leaves plain numbers to the tables in ReadRange. The class
 * read here later gives the skill index, the icon markup and the splash test.
 */
#include "rules/WeaponProto.h"

#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"

std::vector<int32_t> DefaultSupplyList;

namespace {

constexpr int32_t kDefaultSupplyFirst = 49000;
constexpr int32_t kDefaultSupplySecond = 49001;

}

WeaponProto::WeaponProto(const XMLElement& element)
    : StuffProto(element)
{
    // The list is shared by all weapons, so it is filled once, and a list that already has entries
    // is left as it is.
    if (DefaultSupplyList.empty())
        DefaultSupplyList = { kDefaultSupplyFirst, kDefaultSupplySecond };
    for (const XMLElement::Child& child : element.children) {
        ReadField(child.first, *child.second);
        ReadDamageValue(child.first, child.second->text, damage);
    }
    // A weapon that takes ammunition uses at least one bullet per shot; one without supply keeps
    // 0. This has to follow the loop because the two fields may come in either order.
    if (bullet_per_shot == 0 && !supply.empty())
        bullet_per_shot = 1;
}

void WeaponProto::ReadField(const std::string& name, const XMLElement& element)
{
    const std::string& text = element.text;
    if (name == "weapontype") {
        int32_t found = FindWord(WeaponClassWords, text);
        // An unknown word leaves the class as it was, -1 by default.
        if (found >= 0)
            weapontype = found;
    } else if (name == "faceanimationclass") {
        faceanimationclass = StringToInt(text);
    } else if (name == "ignoreshelter") {
        // The presence of the element sets the flag; its text is not read.
        ignoreshelter = true;
    } else if (name == "bulletnode") {
        bulletnode = NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, "");
    } else if (name == "bullet_per_shot") {
        bullet_per_shot = static_cast<uint16_t>(StringToShort(text));
    } else if (name == "supply") {
        // Each supply element adds one id, in document order.
        supply.push_back(StringToInt(text));
    } else {
        ReadRange(name, text);
    }
}

bool WeaponProto::ReadRange(const std::string& name, const std::string& text)
{
    // The tables pair an XML name with a member pointer, so another plain number needs just one
    // more row.
    struct FloatField {
        const char* name;
        float WeaponProto::*field;
    };
    static constexpr FloatField kFloats[] = {
        { "angle", &WeaponProto::angle },
        { "splashradius", &WeaponProto::splashradius },
        { "dispersion", &WeaponProto::dispersion },
        { "accuracy1", &WeaponProto::accuracy1 },
        { "accuracy2", &WeaponProto::accuracy2 },
        { "distance_min", &WeaponProto::distance_min },
        { "distance_max", &WeaponProto::distance_max },
    };
    struct ShortField {
        const char* name;
        int16_t WeaponProto::*field;
    };
    static constexpr ShortField kShorts[] = {
        { "damage1_min", &WeaponProto::damage1_min },
        { "damage1_max", &WeaponProto::damage1_max },
        { "damage2_min", &WeaponProto::damage2_min },
        { "damage2_max", &WeaponProto::damage2_max },
    };
    for (const FloatField& entry : kFloats) {
        if (name == entry.name) {
            this->*entry.field = ParseFloat(text);
            return true;
        }
    }
    for (const ShortField& entry : kShorts) {
        if (name == entry.name) {
            this->*entry.field = StringToShort(text);
            return true;
        }
    }
    return false;
}

int32_t WeaponProto::GetSkillIndex() const
{
    // Keeps the class within the word table, which GetIconMarkup indexes after this check; -1 cast
    // to size_t would be far out of range.
    return weapontype >= 0 && weapontype < kWeaponClassCount ? weapontype : -1;
}

std::string WeaponProto::GetIconMarkup() const
{
    if (GetSkillIndex() < 0)
        return "";
    return std::string("#{s_") + WeaponClassWords[static_cast<size_t>(weapontype)] + "}";
}

bool WeaponProto::IsSplash() const
{
    return weapontype == kClassGrenade || weapontype == kClassRocketLauncher || weapontype == kClassMine;
}
