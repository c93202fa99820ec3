/*
 * Fills the item prototypes of the non-weapon kinds from XML. Each constructor lets StuffProto
 * read the element first, then walks the children and picks out the fields of its own kind by
 * name. Fields with no matching child keep the defaults from the class definition, and a repeated
 * scalar field takes its last value. A trap also resolves its weapon through PrototypeRepository
 * while it is being built, which makes loading order matter.
 */
#include "rules/StuffKinds.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"

namespace {

constexpr int32_t kFeatureRadiusOptic = 5;

}

ArmorProto::ArmorProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "mindamageresistance")
            mindamageresistance = ParseFloat(text);
        else if (child.first == "maxdamageresistance")
            maxdamageresistance = ParseFloat(text);
        // Stands outside the name chain, so it is offered each child, including the two matched
        // above.
        ReadDamageValue(child.first, text, resistances);
    }
}

MedkitProto::MedkitProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "hp")
            hp = StringToInt(child.second->text);
    }
}

TrapProto::TrapProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "weapon")
            ReadWeapon(text);
        else if (child.first == "placedvisual")
            placedvisual = text;
        else if (child.first == "activateradius")
            activateradius = ParseFloat(text);
        else if (child.first == "viewradius")
            viewradius = ParseFloat(text);
        else if (child.first == "detectlevel")
            detectlevel = StringToInt(text);
        else if (child.first == "skilldetectlevel")
            skilldetectlevel = ParseFloat(text);
    }
}

// Leaves the weapon either null or of the weapon kind, so later code has to test for null but not
// for the kind. An id that is unknown or belongs to another kind is logged and clears the field,
// and the trap itself still loads.
void TrapProto::ReadWeapon(const std::string& text)
{
    auto weaponId = static_cast<uint16_t>(StringToShort(text));
    // The lookup happens once, during construction; a weapon registered later is not picked up.
    IntrusivePtr<StuffProto> found = PrototypeRepository::Instance()->FindStuff(weaponId);
    if (!found || found->GetKind() != kKindWeapon) {
        LogLine(LogLevelWarning) << "Cannot find Trap weapon. ID: " << static_cast<uint32_t>(weaponId);
        weapon = nullptr;
        return;
    }
    weapon = found;
}

// The values collected here are the ones Stuff::BuildSupplyHint prints.
SupplyProto::SupplyProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children)
        ReadDamageValue(child.first, child.second->text, damage);
}

OpticProto::OpticProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "viewradius")
            viewradius = ParseFloat(child.second->text);
    }
}

// The perk feature is added in full to the prototype's radius: a radius of 1 with a feature value
// of 3 gives 4. Without a bonus the plain radius is returned.
float OpticProto::GetViewRadius(const StatBonus* bonus) const
{
    if (!bonus)
        return viewradius;
    return viewradius + static_cast<float>(bonus->features[kFeatureRadiusOptic]);
}

StuffUpgradeProto::StuffUpgradeProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "type") {
            int32_t slot = FindWord(AttachmentSlotWords, text);
            // An unknown word leaves the slot as it was, which is -1 unless an earlier child set
            // it.
            if (slot >= 0)
                type = slot;
        } else if (child.first == "forprotoid") {
            forprotoid = static_cast<uint16_t>(StringToShort(text));
        } else if (child.first == "installedprotoid") {
            // Only the id is kept, and BuildUpgradeHint looks the part up when needed, so upgrades
            // do not depend on loading order as traps do.
            installedprotoid = static_cast<uint16_t>(StringToShort(text));
        }
    }
}

// The default table, with 0.5 in its third entry, is in place before this loop runs, so values
// read here replace single entries and the others stay.
SilencerProto::SilencerProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children)
        ReadDamageValue(child.first, child.second->text, damage);
}

SpecialProto::SpecialProto(const XMLElement& element)
    : StuffProto(element)
{
    for (const XMLElement::Child& child : element.children) {
        // Kept as a language key; translation waits until BuildSpecialHint asks for the text.
        if (child.first == "note")
            note = child.second->text;
        else if (child.first == "kind")
            kind = StringToInt(child.second->text);
    }
}
