/*
 * Stores, copies and queries the permanent and time-limited element ids of a look, with 0 for an
 * unset place. The ids are resolved through the face repository, which says which slot an element
 * belongs to and whether it is permanent or a remover. Read and Write must keep the same field
 * order, because Assign copies a set by writing it and reading it back.
 */
#include "model/world/UnitFaceSet.h"

#include "core/util/file/StreamOperators.h"
#include "core/util/file/memoryfile/MemoryFile.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "rules/UnitFaceRepository.h"

#include <algorithm>

namespace {

constexpr size_t kPlaceRefusingOverrides = 8;
constexpr uint16_t kRefusedOverrideA = 1350;
constexpr uint16_t kRefusedOverrideB = 1400;
constexpr int32_t kGenderMale = 1;
constexpr int32_t kGenderFemale = 2;
constexpr int64_t kLongestListedDays = 8000;
constexpr int64_t kSoonDays = 7;
constexpr const char* kSoonColor = "FFFF0000";
constexpr const char* kLaterColor = "FFFFFF00";

}

void UnitFaceSet::Clear()
{
    overrideIds = {};
    expiries = {};
}

// The record is 13 base ids, 13 override ids and 13 expiries: 26 + 26 + 104 = 156 bytes. The
// overrun is tested only at the end, so after a false result the old contents are not to be relied
// on.
bool UnitFaceSet::Read(BaseFile& stream)
{
    for (uint16_t& id : baseIds)
        stream >> id;
    for (uint16_t& id : overrideIds)
        stream >> id;
    for (int64_t& expiry : expiries)
        stream >> expiry;
    uint16_t& refused = overrideIds[kPlaceRefusingOverrides];
    if (refused == kRefusedOverrideA || refused == kRefusedOverrideB) {
        refused = 0;
        expiries[kPlaceRefusingOverrides] = 0;
    }
    return !stream.HasOverrun();
}

void UnitFaceSet::Write(BaseFile& stream) const
{
    for (uint16_t id : baseIds)
        stream << id;
    for (uint16_t id : overrideIds)
        stream << id;
    for (int64_t expiry : expiries)
        stream << expiry;
}

void UnitFaceSet::Assign(const UnitFaceSet& other)
{
    IntrusivePtr<MemoryFile> copy = MakeCounted<MemoryFile>(kRecordSize);
    other.Write(*copy);
    // Writing left the position at the end; without the seek Read would start behind the record.
    copy->Seek(0, BaseFile::kSeekBegin);
    Read(*copy);
}

// Id 0 is refused first, as it would match an unset place. Both arrays are searched raw, so a base
// covered by an override is found too.
bool UnitFaceSet::Contains(uint16_t id) const
{
    if (id == 0)
        return false;
    return std::ranges::find(baseIds, id) != baseIds.end() || std::ranges::find(overrideIds, id) != overrideIds.end();
}

bool UnitFaceSet::IsEmpty() const
{
    auto none = [](uint16_t id) { return id == 0; };
    return std::ranges::all_of(baseIds, none) && std::ranges::all_of(overrideIds, none);
}

bool UnitFaceSet::SetElement(uint16_t id, int64_t expiry)
{
    IntrusivePtr<UnitFaceElement> element = UnitFaceRepository::Instance()->FindElement(id);
    if (!element || element->category < 0 || element->category >= static_cast<int32_t>(kPlaces))
        return false;
    // The element's category is its slot index, which is why it was checked against kPlaces above.
    auto slot = static_cast<size_t>(element->category);
    if (element->permanent) {
        baseIds[slot] = id;
        return true;
    }
    overrideIds[slot] = id;
    expiries[slot] = expiry;
    return true;
}

// The expiry plays no part here: an override counts until its id is cleared or replaced.
uint16_t UnitFaceSet::GetElement(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(kPlaces))
        return 0;
    auto place = static_cast<size_t>(slot);
    uint16_t worn = overrideIds[place];
    if (worn == 0)
        return baseIds[place];
    IntrusivePtr<UnitFaceElement> element = UnitFaceRepository::Instance()->FindElement(worn);
    return element && !element->remover ? worn : baseIds[place];
}

bool UnitFaceSet::FixDefaults(bool male)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    bool replaced = false;
    for (size_t slot = 0; slot < kPlaces; ++slot) {
        std::vector<uint16_t> defaults =
            repository->FindAllMatching(static_cast<int32_t>(slot), male ? kGenderMale : kGenderFemale);
        if (defaults.empty()) {
            // A slot without defaults for the gender loses its base, and this does not count as a
            // replacement in the result.
            baseIds[slot] = 0;
            continue;
        }
        if (std::ranges::find(defaults, baseIds[slot]) != defaults.end())
            continue;
        baseIds[slot] = defaults.front();
        replaced = true;
    }
    return replaced;
}

std::string UnitFaceSet::GetOutfitInfoText(int64_t now) const
{
    LanguageResources* language = LanguageResources::Instance();
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    const std::string format = language->GetText("Screen.Main.outfitinfo_mask");
    std::string lines;
    for (size_t slot = 0; slot < kPlaces; ++slot) {
        if (overrideIds[slot] == 0 || expiries[slot] <= now)
            continue;
        IntrusivePtr<UnitFaceElement> element = repository->FindElement(overrideIds[slot]);
        if (!element || element->remover)
            continue;
        // Whole days, rounded down: 36 hours left show as 1, and less than a day as 0.
        int64_t days = (expiries[slot] - now) / kTicksPerDay;
        if (days > kLongestListedDays)
            continue;
        // Exactly 7 days left still gets the soon colour; 8 gets the later one.
        const char* color = days > kSoonDays ? kLaterColor : kSoonColor;
        lines += FormatText(format, { element->BuildHint(0), std::string(color), static_cast<int32_t>(days) });
    }
    if (lines.empty())
        return "";
    return language->GetText("Screen.Main.outfitinfo_title") + lines;
}
