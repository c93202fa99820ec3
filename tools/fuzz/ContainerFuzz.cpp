#include "DispatchFuzzSupport.h"

#include "model/world/GameContainer.h"
#include "model/world/UnitStatusBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

namespace {

IntrusivePtr<MemoryFile> Written(const GameContainer& container)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    container.Write(*stream);
    return stream;
}

bool SameBytes(MemoryFile& a, MemoryFile& b)
{
    return a.GetSize() == b.GetSize() && std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetSize())) == 0;
}

// A status record that reads whole writes the same bytes back.
void CheckStatusRecord(const IntrusivePtr<MemoryFile>& input)
{
    input->Seek(0, BaseFile::kSeekBegin);
    UnitStatusBlock block;
    ReadUnitStatusRecord(*input, block);
    if (input->HasOverrun())
        return;
    IntrusivePtr<MemoryFile> output = MakeCounted<MemoryFile>();
    WriteUnitStatusRecord(*output, block);
    if (output->GetSize() != UnitStatusBlock::kRecordSize
        || std::memcmp(output->GetData(), input->GetData(), UnitStatusBlock::kRecordSize) != 0)
        __builtin_trap();
}

// What the screens ask of a container, and what they change.
void AskEverything(GameContainer& container)
{
    int32_t total = 0;
    container.CountProto(49000, total);
    container.FindAmmoFor(container.GetAt(0));
    container.FindUpgradeFor(50131);
    container.GetWeight();
    container.GetKindFactorSum();
    container.SumSpecialItemCharge(30);
    container.ValidContainer();
    std::set<int64_t> removed;
    container.MergeStacks(0, &removed);
    container.Sort();
    if (container.GetCount() > 0)
        container.MoveStuff(container.GetAt(0)->id, container.GetCount() / 2);
}

}

// The bytes as a unit status record and as a container's stream form; a container that reads writes itself back
// unchanged, and its copy equals it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    IntrusivePtr<MemoryFile> input = MakeCounted<MemoryFile>();
    input->Write(data, static_cast<int32_t>(size));
    CheckStatusRecord(input);
    input->Seek(0, BaseFile::kSeekBegin);
    auto container = MakeCounted<GameContainer>(0, 0);
    if (!container->Read(*input))
        return 0;
    IntrusivePtr<MemoryFile> first = Written(*container);
    first->Seek(0, BaseFile::kSeekBegin);
    auto copy = MakeCounted<GameContainer>(*container);
    if (!copy->Equals(container))
        __builtin_trap();
    GameContainer again(0, 0);
    if (!again.Read(*first))
        __builtin_trap();
    if (!SameBytes(*first, *Written(again)))
        __builtin_trap();
    AskEverything(*copy);
    return 0;
}
