/*
 * Reads the input as a shot record and then, from the start again, as an item, and checks that an
 * accepted item survives writing and reading. The item is queried, written, read into a copy and
 * compared, and the copy is written once more so that the two streams can be compared byte by
 * byte. Any difference traps; bytes that do not read as an item end the run quietly.
 */
#include "DispatchFuzzSupport.h"

#include "rules/StatBonus.h"
#include "rules/Stuff.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

IntrusivePtr<MemoryFile> StuffStreamWritten(const Stuff& item)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    item.Write(*stream);
    return stream;
}

// Every derived value of an item that read.
void StuffStreamAskEverything(const IntrusivePtr<Stuff>& item)
{
    StatBonus bonus;
    // Every skill gets the same value, so whichever one a requirement looks at is filled.
    bonus.skills.fill(30);
    int32_t cost = 0;
    float up = 0;
    float same = 0;
    float down = 0;
    DamageValues resistances {};
    item->GetGambleTerms(cost, up, same, down);
    item->GetArmorResistances(resistances);
    item->IsUsableAtLevel(5);
    item->MeetsRequirements(&bonus, 5, true);
    item->GetWeight();
    item->GetApCost(&bonus);
    item->GetNameColor();
    item->GetDisplayName(true);
    item->GetMessageName();
    // The item is offered as an upgrade to itself.
    item->CanInstallUpgrade(item);
    item->CreateIconNode(&bonus, 5, Stuff::kIconCount | Stuff::kIconHighlight);
}

}

// The bytes as a shot record and as an item of the data tree's prototypes; an item that reads writes itself back
// unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    IntrusivePtr<MemoryFile> input = MakeCounted<MemoryFile>();
    input->Write(data, static_cast<int32_t>(size));
    input->Seek(0, BaseFile::kSeekBegin);
    ShotRecord record;
    ReadShotRecord(*input, record);
    // The record has moved the position, and the item is to read the same bytes from the first
    // one.
    input->Seek(0, BaseFile::kSeekBegin);

    auto item = MakeCounted<Stuff>();
    if (!item->Read(*input))
        return 0;
    StuffStreamAskEverything(item);
    IntrusivePtr<MemoryFile> first = StuffStreamWritten(*item);
    first->Seek(0, BaseFile::kSeekBegin);
    auto copy = MakeCounted<Stuff>();
    // The comparison runs only on a copy that read, since a failed read already traps.
    if (!copy->Read(*first) || copy->Compare(item) != Stuff::kCompareIdentical)
        __builtin_trap();
    // Catches a difference in the written form that Compare does not report.
    IntrusivePtr<MemoryFile> second = StuffStreamWritten(*copy);
    if (first->GetSize() != second->GetSize()
        || std::memcmp(first->GetData(), second->GetData(), static_cast<size_t>(first->GetSize())) != 0)
        __builtin_trap();
    return 0;
}
