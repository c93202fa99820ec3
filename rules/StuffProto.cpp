/*
 * Builds the static description of an item kind from parsed XML and answers two questions about
 * it: what level it counts as and which audio it plays. The constructor offers each child to the
 * field reader by name, then matches the same name against the attachment words. A word's position
 * in its table is the index under which its value is stored, so reordering a table changes where
 * data lands. Numbers go through the shared parsing helpers and are then narrowed to the width of
 * the field.
 */
#include "rules/StuffProto.h"

#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"
#include "sound/SoundRepository.h"

// The order must agree with the value indexes of the weapon calculations: "damageblind" stands at
// 4, and so does kValueBlind.
const std::array<const char*, kDamageTypeCount> DamageTypeWords = {
    "damagenormal",
    "damagecriticalchance",
    "damagecriticalpower",
    "damageshock",
    "damageblind",
    "damagepoison",
    "damagesplash",
};

const std::array<const char*, kAttachmentSlotCount> AttachmentSlotWords = {
    "silencer",
    "optic",
    "grenadelauncher",
    "sword",
    "laser",
};

const std::array<const char*, kWeaponClassCount> WeaponClassWords = {
    "melee",
    "pistol",
    "shotgun",
    "submachinegun",
    "assaultrifle",
    "sniperrifle",
    "grenade",
    "rocketlauncher",
    "heavygun",
    "energy",
    "mine",
};

namespace {

constexpr int16_t kSkillLevelCap = 10;
constexpr int16_t kSkillLevelRebase = 20;

uint16_t ToUnsignedShort(const std::string& text)
{
    // The cast wraps modulo 65536, so a parsed -1 is stored as 65535.
    return static_cast<uint16_t>(StringToShort(text));
}

// A text naming a playlist file loads the playlist, any other the sound; the pair is emptied first.
void ReadSoundPair(const std::string& text, IntrusivePtr<Sound>& sound, IntrusivePtr<Playlist>& playlist)
{
    sound = nullptr;
    playlist = nullptr;
    // The test is case-sensitive and matches anywhere in the text, so a name with ".XML" is looked
    // up as a sound.
    if (text.find(".xml") != std::string::npos)
        playlist = SoundRepository::Instance()->GetPlaylist(text);
    else
        sound = SoundRepository::Instance()->GetSound(text);
}

}

bool ReadDamageValue(const std::string& name, const std::string& text, DamageValues& values)
{
    int32_t index = FindWord(DamageTypeWords, name);
    if (index < 0)
        return false;
    // A repeated damage word overwrites the earlier value; nothing is summed.
    values[static_cast<size_t>(index)] = ParseFloat(text);
    return true;
}

StuffProto::StuffProto(const XMLElement& element)
{
    // The result of ReadField is ignored, so an unknown child is skipped silently.
    for (const XMLElement::Child& child : element.children) {
        ReadField(child.first, *child.second);
        int32_t slot = FindWord(AttachmentSlotWords, child.first);
        if (slot >= 0)
            installed[static_cast<size_t>(slot)] = ToUnsignedShort(child.second->text);
    }
}

bool StuffProto::ReadField(const std::string& name, const XMLElement& element)
{
    const std::string& text = element.text;
    // Most fields take the last child of their name. "isattachment" is set by its mere presence,
    // whatever its text, while "ispersonal" and "drawattachment" parse theirs.
    if (name == "id")
        id = ToUnsignedShort(text);
    else if (name == "weight")
        weight = ToUnsignedShort(text);
    else if (name == "ispersonal")
        ispersonal = ToBool(text);
    else if (name == "special")
        special = StringToByte(text);
    else if (name == "drawattachment")
        drawattachment = ToBool(text);
    else if (name == "count")
        count = ToUnsignedShort(text);
    else if (name == "level")
        level = ToUnsignedShort(text);
    else if (name == "skill")
        skill = StringToShort(text);
    else if (name == "ap")
        ap = StringToShort(text);
    else if (name == "attrition")
        attrition = ToUnsignedShort(text);
    else if (name == "isattachment")
        isattachment = true;
    else if (name == "description")
        description = text;
    else if (name == "pictogram")
        pictogram = text;
    else if (name == "faceid" || name == "faceid_male" || name == "faceid_female")
        ReadFaceId(name, text);
    else if (name == "visual")
        visual = NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, "");
    else if (name == "sound")
        ReadSoundPair(text, sound, soundPlaylist);
    else if (name == "silencedsound")
        ReadSoundPair(text, silencedSound, silencedSoundPlaylist);
    else
        return false;
    return true;
}

void StuffProto::ReadFaceId(const std::string& name, const std::string& text)
{
    uint16_t value = ToUnsignedShort(text);
    if (name == "faceid_male") {
        faceidMale = value;
    } else if (name == "faceid_female") {
        faceidFemale = value;
    } else {
        // The plain name fills only what is still 0, so a gendered value wins in either order:
        // "faceid_male" 5 and "faceid" 7 give male 5 and female 7.
        if (faceidMale == 0)
            faceidMale = value;
        if (faceidFemale == 0)
            faceidFemale = value;
    }
}

uint16_t StuffProto::GetItemLevel() const
{
    // Half the skill counts as a level, with a plateau at 10: skill 12 gives 6, skill 30 gives 15
    // and is held at 10, skill 44 gives 22 and becomes 12. The larger of this and the item's own
    // level is returned.
    auto half = static_cast<int16_t>(skill / 2);
    if (half > kSkillLevelCap)
        half = half < kSkillLevelRebase ? kSkillLevelCap : static_cast<int16_t>(half - kSkillLevelCap);
    auto own = static_cast<int16_t>(level);
    return static_cast<uint16_t>(own > half ? own : half);
}

bool StuffProto::PlaySound(bool silenced) const
{
    // An empty silenced pair does not fall back to the normal one; the call then returns false.
    const IntrusivePtr<Playlist>& playlist = silenced ? silencedSoundPlaylist : soundPlaylist;
    const IntrusivePtr<Sound>& single = silenced ? silencedSound : sound;
    if (playlist) {
        playlist->Play();
        return true;
    }
    if (!single)
        return false;
    single->Play();
    return true;
}
