#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int32_t kDamageTypeCount = 7;
inline constexpr int32_t kAttachmentSlotCount = 5;
inline constexpr int32_t kWeaponClassCount = 11;

// Damage values: normal, critical chance, critical power, shock, blind, poison, splash.
extern const std::array<const char*, kDamageTypeCount> DamageTypeWords;
// Attachment slots of a weapon: silencer, optic, grenade launcher, sword, laser.
extern const std::array<const char*, kAttachmentSlotCount> AttachmentSlotWords;
// Weapon classes; class i uses skill i, the mine (10) the trap skill.
extern const std::array<const char*, kWeaponClassCount> WeaponClassWords;

using DamageValues = std::array<float, kDamageTypeCount>;

// The index of the word in the table, or -1.
template<size_t N>
int32_t FindWord(const std::array<const char*, N>& words, const std::string& text)
{
    for (size_t i = 0; i < N; ++i) {
        if (text == words[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The static description of one kind of item, read from a "stuff" element.
class StuffProto : public Object {
public:
    enum EKind : int32_t {
        kKindArmor = 0,
        kKindWeapon = 1,
        kKindMedkit = 2,
        kKindTrap = 3,
        kKindSupply = 4,
        kKindOptic = 5,
        kKindUpgrade = 7,
        kKindSilencer = 8,
        kKindLaserPointer = 9,
        kKindSpecial = 10,
    };

    explicit StuffProto(const XMLElement& element);

    virtual int32_t GetKind() const = 0;
    virtual int32_t GetSkillIndex() const { return -1; }
    virtual std::string GetIconMarkup() const { return ""; }

    // The level an item of this prototype counts as: its level or what its skill requirement stands for.
    uint16_t GetItemLevel() const;
    // False when the chosen pair holds neither a playlist nor a sound.
    bool PlaySound(bool silenced) const;

    IntrusivePtr<Sound> sound;
    IntrusivePtr<Playlist> soundPlaylist;
    IntrusivePtr<Sound> silencedSound;
    IntrusivePtr<Playlist> silencedSoundPlaylist;
    IntrusivePtr<SceneNode> visual;
    uint16_t faceidMale { 0 };
    uint16_t faceidFemale { 0 };
    std::string pictogram;
    // The language key of the item's name.
    std::string description;
    uint16_t id { 0 };
    uint16_t level { 0 };
    int16_t skill { 0 };
    // The stack size: the largest count one item may hold.
    uint16_t count { 1 };
    // Parts fixed into the item, by attachment slot.
    std::array<uint16_t, kAttachmentSlotCount> installed {};
    bool ispersonal { false };
    int8_t special { 0 };
    bool drawattachment { true };
    // The durability of a new item; 0 for an item that never wears.
    uint16_t attrition { 0 };
    uint16_t weight { 1 };
    bool isattachment { false };
    int16_t ap { 0 };

private:
    bool ReadField(const std::string& name, const XMLElement& element);
    void ReadFaceId(const std::string& name, const std::string& text);
};

// Sets the value of the damage word that names the child; false for another name.
bool ReadDamageValue(const std::string& name, const std::string& text, DamageValues& values);
