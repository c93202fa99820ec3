/*
 * Stress-tests a clan medal list by reading it from the input's front and driving it with the
 * bytes that follow. Each operation picks its medals from the list as it stands at that moment, so
 * earlier operations affect later ones. A broken rule traps, which the fuzzer reports as a crash,
 * while an input that does not read as a list is dropped quietly. The list is renumbered once more
 * after the last operation and must then survive a write and a read.
 */
#include "DispatchFuzzSupport.h"
#include "FuzzSupport.h"

#include "model/lobby/ClanMedalList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kOperationSize = 3;
constexpr uint8_t kBeforeBit = 0x80;

// Mostly a medal of the list, else the byte itself as an id (0 and missing ids included).
uint32_t PickMedalId(const ClanMedalList& list, uint8_t pick)
{
    // Also keeps the modulo below from dividing by zero. Only the low four bits are used here, so
    // 0xF3 gives id 3.
    if (list.medals.empty() || pick >= 0xF0)
        return pick & 0x0F;
    return list.medals[pick % list.medals.size()]->id;
}

// Hidden medals -H..-1 first, then shown ones from 0 rising by one, or two across a gap.
void CheckArranged(const ClanMedalList& list, int32_t hidden)
{
    // Starts one below the first expected order. With two hidden medals it is -3, the list must
    // begin -2, -1, 0, and the next order may be 1 or 2.
    int32_t previous = -hidden - 1;
    for (size_t index = 0; index < list.medals.size(); ++index) {
        const int32_t order = list.medals[index]->order;
        const int32_t step = order - previous;
        const bool firstShown = order >= 0 && previous < 0;
        if (static_cast<int32_t>(index) < hidden ? order != -hidden + static_cast<int32_t>(index)
                                                 : (firstShown ? order != 0 : step < 1 || step > 2))
            __builtin_trap();
        previous = order;
    }
}

void RenumberAndCheck(ClanMedalList& list)
{
    // Counted before renumbering, which may change order values but must not move a medal between
    // hidden and shown.
    const int32_t hidden = list.CountHidden();
    list.Renumber();
    if (list.CountHidden() != hidden)
        __builtin_trap();
    CheckArranged(list, hidden);
}

IntrusivePtr<MemoryFile> WrittenMedals(const ClanMedalList& list)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    list.Write(*stream);
    return stream;
}

void ApplyOperation(ClanMedalList& list, const uint8_t* operation)
{
    const uint8_t code = operation[0];
    // The top bit is not masked off before the modulo, so it also shifts the case: 0x02 moves with
    // before unset, and 0x80, which is 128, moves with it set.
    const bool before = (code & kBeforeBit) != 0;
    const uint32_t first = PickMedalId(list, operation[1]);
    const uint32_t second = PickMedalId(list, operation[2]);
    switch (code % 9) {
    case 0:
        RenumberAndCheck(list);
        break;
    case 1:
        list.Renumber(true);
        break;
    case 2:
        list.MoveMedal(first, second, before);
        break;
    case 3:
        list.InsertGap(first, before);
        break;
    case 4:
        list.RemoveGap(first, before);
        break;
    case 5:
        list.HideMedal(first);
        break;
    case 6: {
        ClanMedalList orders;
        orders.CopyFrom(list);
        // The same byte picks the medal and forms the high half of its new order, so bytes 0xFF
        // 0xFE store -2.
        if (!orders.medals.empty())
            orders.medals[operation[1] % orders.medals.size()]->order
                = static_cast<int16_t>((operation[1] << 8) | operation[2]);
        list.ApplyOrders(orders);
        break;
    }
    case 7: {
        ClanMedalList copy;
        copy.CopyFrom(list);
        if (copy.GetCount() != list.GetCount())
            __builtin_trap();
        break;
    }
    default: {
        const IntrusivePtr<ClanMedal> a = list.FindById(first);
        const IntrusivePtr<ClanMedal> b = list.FindById(second);
        std::vector<IntrusivePtr<ClanMedal>> found;
        // A medal that is not found gives 0 as its bound, and the two bounds may come in either
        // order.
        const int32_t count = list.CountInRange(a ? a->time : 0, b ? b->time : 0, &found);
        if (count < 0 || count > list.GetCount() || static_cast<size_t>(count) != found.size())
            __builtin_trap();
        break;
    }
    }
}

}

// A medal list stream, then three bytes an operation: the arrangement rules hold after every renumbering, and
// the list reads back what it writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessClient();
    IntrusivePtr<MemoryFile> input = FuzzStream(data, size);
    ClanMedalList list;
    if (!list.Read(*input))
        return 0;
    // Reading stops where the operations begin; one or two bytes left at the end are ignored.
    const size_t listSize = static_cast<size_t>(input->GetPosition());
    for (size_t at = listSize; at + kOperationSize <= size; at += kOperationSize)
        ApplyOperation(list, data + at);
    RenumberAndCheck(list);

    IntrusivePtr<MemoryFile> written = WrittenMedals(list);
    written->Seek(0, BaseFile::kSeekBegin);
    ClanMedalList copy;
    // The counts are compared first because the loop below pairs the medals of both lists by
    // index.
    if (!copy.Read(*written) || copy.GetCount() != list.GetCount())
        __builtin_trap();
    for (size_t index = 0; index < list.medals.size(); ++index) {
        const ClanMedal& a = *list.medals[index];
        const ClanMedal& b = *copy.medals[index];
        if (a.id != b.id || a.protoId != b.protoId || a.order != b.order)
            __builtin_trap();
    }
    return 0;
}
