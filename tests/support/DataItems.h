#pragma once

#include "rules/Stuff.h"
#include "support/TempFolder.h"

#include <cstdint>

// Prototypes of the data tree: an assault rifle and a second rifle, an armour vest, rifle ammunition
// (stacks of 30), small medkits (stacks of 3) and a special letter.
inline constexpr uint16_t kRifleProto = 50001;
inline constexpr uint16_t kSecondRifleProto = 50002;
inline constexpr uint16_t kVestProto = 10001;
inline constexpr uint16_t kAmmoProto = 49000;
inline constexpr uint16_t kMedkitProto = 20001;
inline constexpr uint16_t kLetterProto = 100;

// The prototypes load from the data tree, seen from the folder, which becomes the working folder.
void UseDataPrototypes(const TempFolder& folder);

IntrusivePtr<Stuff> MakeItem(int64_t id, uint16_t protoId);
