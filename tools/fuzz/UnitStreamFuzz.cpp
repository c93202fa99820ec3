/*
 * Runs one input through three readers in turn: Unit, GameUnit and ReadOutfitInfo. FuzzStream is
 * called anew for each, over the whole input. A unit whose Read succeeds goes on to AskUnit, where
 * a face set that fails its check traps; a refused record is skipped and the next reader still
 * runs.
 */
#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "model/world/GameUnit.h"
#include "model/world/Unit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A face set that read writes 156 bytes that read back to the same set.
void CheckFaceSet(const UnitFaceSet& face)
{
    IntrusivePtr<MemoryFile> first = MakeCounted<MemoryFile>();
    face.Write(*first);
    if (first->GetSize() != UnitFaceSet::kRecordSize)
        __builtin_trap();
    UnitFaceSet copy;
    // The copy comes from Assign, not from parsing the first stream, so the comparison shows
    // whether Assign keeps everything Write puts out.
    copy.Assign(face);
    IntrusivePtr<MemoryFile> second = MakeCounted<MemoryFile>();
    copy.Write(*second);
    if (std::memcmp(first->GetData(), second->GetData(), static_cast<size_t>(UnitFaceSet::kRecordSize)) != 0)
        __builtin_trap();
}

void AskUnit(const Unit& unit)
{
    CheckFaceSet(unit.face);
    unit.BuildHint(12, true);
    unit.face.GetOutfitInfoText(0);
    // Both ends are included, so GetElement is also asked for -1 and for kPlaces itself.
    for (int32_t slot = -1; slot <= static_cast<int32_t>(UnitFaceSet::kPlaces); ++slot)
        unit.face.GetElement(slot);
}

}

// The bytes as a unit record, as a battle unit, and as an outfit; what reads is asked every question.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    Unit unit(0, 0);
    if (unit.Read(*FuzzStream(data, size)))
        AskUnit(unit);

    auto battleUnit = MakeCounted<GameUnit>();
    if (battleUnit->Read(*FuzzStream(data, size))) {
        AskUnit(*battleUnit->unit);
        // The cast wraps on long inputs: a size of 40000 becomes -25536, so the amount can be
        // negative too.
        battleUnit->AddHitPoints(static_cast<int16_t>(size));
        battleUnit->GetHealthFraction();
        for (int32_t which = 0; which < 4; ++which)
            battleUnit->GetActionPoints(which);
        battleUnit->SpendActionPoints(battleUnit->GetActionCost(6), true);
        battleUnit->SetPosition(CellPoint(1, 2), 3);
        battleUnit->SetPosition(CellPoint(1, 3), -1);
    }

    IntrusivePtr<MemoryFile> outfitInput = FuzzStream(data, size);
    ReadOutfitInfo(*outfitInput);
    return 0;
}
