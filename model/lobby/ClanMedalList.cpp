/*
 * Reads, writes and reorders a clan's awards. Each medal carries an order number whose sign
 * decides whether it is shown or hidden. The methods that move, hide or space medals work on list
 * positions, so they call Renumber to sort the list and tighten the numbers, then shift the orders
 * of a whole range next to the place that changes. Lookups hand out the list's own medal objects,
 * so a change made through such a pointer shows in the list.
 */
#include "model/lobby/ClanMedalList.h"

#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "rules/PrototypeRepository.h"

#include <algorithm>
#include <limits>

namespace {

// The id takes 4 bytes, the prototype id 2, the order 2 and the time 8. This has to change
// together with ClanMedal::Read and Write.
constexpr int32_t kMedalRecordSize = 16;

int16_t ClampMedalOrder(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(),
        std::numeric_limits<int16_t>::max()));
}

}

ClanMedal::ClanMedal(uint32_t medalId, uint16_t medalProtoId, int64_t medalTime, int16_t medalOrder)
    : id(medalId)
    , protoId(medalProtoId)
    , time(medalTime)
    , order(medalOrder)
{
    if (protoId != 0)
        LookUpProto();
}

bool ClanMedal::Read(BaseFile& stream)
{
    stream >> id >> protoId >> order >> time;
    changed = false;
    if (stream.HasOverrun())
        return false;
    // An unknown prototype only logs a warning and the read still succeeds, so one such award does
    // not reject the whole list.
    LookUpProto();
    return true;
}

void ClanMedal::Write(BaseFile& stream) const
{
    stream << id << protoId << order << time;
}

void ClanMedal::LookUpProto()
{
    proto = PrototypeRepository::Instance()->FindClanMedal(protoId);
    if (!proto)
        LogLine(LogLevelWarning) << "Clan Award prototype not found! ID: " << uint32_t { protoId };
}

void ClanMedal::SetOrder(int16_t newOrder)
{
    if (order == newOrder)
        return;
    order = newOrder;
    changed = true;
}

std::string ClanMedal::GetIconMarkup(bool large) const
{
    return FormatClanAwardIcon(protoId, large);
}

std::string ClanMedal::GetTitle() const
{
    return Text(ClanAwardTitleKey(protoId));
}

std::string ClanMedal::GetHint() const
{
    std::string hint = FormatText("#[*0]%s\n#[*0]#[@1]%s\n#[*0]#[@0]%s\n#[*0]#[@0]#{!0xFF33FFFF}(%s)",
        { GetIconMarkup(true), GetTitle(), FormatClanAwardHint(protoId), FormatFileTime(time, false, false) });
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    if (player && (player->flags & Player::kFlagDiagnostics) != 0) {
        hint += FormatText("\n#{!0xFF999999}ProtoID: %d, ID: %d, Order: %d",
            { int32_t { protoId }, int64_t { id }, int32_t { order } });
    }
    return hint;
}

bool ClanMedalList::Read(BaseFile& stream)
{
    medals.clear();
    uint16_t count = 0;
    stream >> count;
    if (stream.HasOverrun())
        return false;
    const int64_t room = static_cast<int64_t>(stream.GetSize()) - stream.GetPosition();
    // Checked before anything is reserved, so a corrupt count cannot cause a large allocation: 3
    // medals need 48 bytes, and with 40 left the list is refused.
    if (count > kMaxMedals || int64_t { count } * kMedalRecordSize > room) {
        LogLine(LogLevelWarning) << "ClanMedalList: " << uint32_t { count } << " medals refused";
        return false;
    }
    medals.reserve(count);
    for (uint16_t index = 0; index < count; ++index) {
        auto medal = MakeCounted<ClanMedal>();
        if (!medal->Read(stream)) {
            medals.clear();
            return false;
        }
        medal->time = SessionState::Instance()->ToLocalTime(medal->time);
        medals.push_back(medal);
    }
    return true;
}

void ClanMedalList::Write(BaseFile& stream) const
{
    const size_t count = std::min(medals.size(), kMaxMedals);
    stream << static_cast<uint16_t>(count);
    for (size_t index = 0; index < count; ++index)
        medals[index]->Write(stream);
}

// Makes new medal objects, so reordering the copy leaves the source alone; only the prototype is
// shared. The own medals are cleared first, so other must be a different list.
void ClanMedalList::CopyFrom(const ClanMedalList& other)
{
    medals.clear();
    medals.reserve(other.medals.size());
    for (const IntrusivePtr<ClanMedal>& medal : other.medals) {
        auto copy = MakeCounted<ClanMedal>();
        copy->id = medal->id;
        copy->protoId = medal->protoId;
        copy->time = medal->time;
        copy->order = medal->order;
        copy->proto = medal->proto;
        medals.push_back(copy);
    }
    changed = true;
}

int32_t ClanMedalList::CountHidden() const
{
    return static_cast<int32_t>(
        std::count_if(medals.begin(), medals.end(), [](const IntrusivePtr<ClanMedal>& medal) { return medal->order < 0; }));
}

IntrusivePtr<ClanMedal> ClanMedalList::FindById(uint32_t id) const
{
    const int32_t index = IndexOf(id);
    return index < 0 ? nullptr : medals[static_cast<size_t>(index)];
}

int32_t ClanMedalList::CountInRange(int64_t from, int64_t to, std::vector<IntrusivePtr<ClanMedal>>* out) const
{
    int32_t count = 0;
    for (const IntrusivePtr<ClanMedal>& medal : medals) {
        if (medal->time < from || medal->time > to)
            continue;
        ++count;
        if (out)
            out->push_back(medal);
    }
    return count;
}

// Only the numbers change here; the list keeps its old sequence until Renumber sorts it.
bool ClanMedalList::ApplyOrders(const ClanMedalList& other)
{
    bool anyChanged = false;
    for (const IntrusivePtr<ClanMedal>& theirs : other.medals) {
        IntrusivePtr<ClanMedal> ours = FindById(theirs->id);
        if (!ours || ours->order == theirs->order)
            continue;
        ours->SetOrder(theirs->order);
        anyChanged = true;
    }
    if (anyChanged)
        changed = true;
    return anyChanged;
}

// Orders -10000, 0, 1, 5, 6 become -1, 0, 1, 3, 4: the one hidden medal gets -1, and the jump from
// 1 to 5 shrinks to a single gap. A gap before the first shown medal is dropped, since previous is
// still -1 there.
void ClanMedalList::Renumber(bool byIdOnly)
{
    std::stable_sort(medals.begin(), medals.end(), [byIdOnly](const IntrusivePtr<ClanMedal>& a, const IntrusivePtr<ClanMedal>& b) {
        if (!byIdOnly && a->order != b->order)
            return a->order < b->order;
        return a->id > b->id;
    });
    // Orders count in 32 bits; a gap is left out where the medals still to come would run past 16 bits.
    int32_t next = -CountHidden();
    int32_t previous = -1;
    int32_t remaining = GetCount();
    for (const IntrusivePtr<ClanMedal>& medal : medals) {
        const int32_t old = medal->order;
        if (old >= 0) {
            if (previous >= 0 && previous + 1 < old && next + 1 + remaining <= std::numeric_limits<int16_t>::max())
                ++next;
            previous = old;
        }
        medal->SetOrder(ClampMedalOrder(next));
        ++next;
        --remaining;
    }
}

// Closes the place the medal leaves, opens one at the target and fills it. Moving A after C in A0
// B1 C2 D3 first gives A-1 B0 C1 D2, then D goes back to 3 and A takes 2. List positions stay
// fixed until the last Renumber, so both indexes hold until then. The medal joins the target's
// side: next to a hidden one it becomes hidden.
bool ClanMedalList::MoveMedal(uint32_t id, uint32_t targetId, bool before)
{
    if (id == 0 || id == targetId || IndexOf(id) < 0 || IndexOf(targetId) < 0)
        return false;
    Renumber();
    const size_t moved = static_cast<size_t>(IndexOf(id));
    // Hidden orders end at -1, so those in front move up to close the place; shown orders start at
    // 0, so those behind move down.
    if (medals[moved]->order < 0)
        ShiftOrders(0, moved + 1, 1);
    else
        ShiftOrders(moved, medals.size(), -1);

    const size_t target = static_cast<size_t>(IndexOf(targetId));
    const int32_t place = medals[target]->order;
    int32_t movedOrder = 0;
    if (place >= 0) {
        ShiftOrders(before ? target : target + 1, medals.size(), 1);
        movedOrder = before ? place : place + 1;
    } else {
        ShiftOrders(0, before ? target : target + 1, -1);
        movedOrder = before ? place - 1 : place;
    }
    medals[moved]->SetOrder(ClampMedalOrder(movedOrder));
    Renumber();
    return true;
}

bool ClanMedalList::InsertGap(uint32_t id, bool before)
{
    Renumber();
    size_t first = 0;
    size_t second = 0;
    // One gap at most: orders 1, 2 become 1, 3, and a pair already at 1, 3 is refused. The list
    // has been renumbered even when the result is false.
    if (!FindShownPair(id, before, first, second) || medals[first]->order + 1 < medals[second]->order)
        return false;
    ShiftOrders(second, medals.size(), 1);
    return true;
}

bool ClanMedalList::RemoveGap(uint32_t id, bool before)
{
    Renumber();
    size_t first = 0;
    size_t second = 0;
    if (!FindShownPair(id, before, first, second) || medals[first]->order + 1 >= medals[second]->order)
        return false;
    ShiftOrders(second, medals.size(), -1);
    return true;
}

bool ClanMedalList::HideMedal(uint32_t id)
{
    Renumber();
    const int32_t index = IndexOf(id);
    if (index < 0 || medals[static_cast<size_t>(index)]->order < 0)
        return false;
    // The medal keeps its list position until the next Renumber sorts it in with the hidden ones;
    // the medals behind it move down by 1 now.
    medals[static_cast<size_t>(index)]->SetOrder(kHiddenMark);
    ShiftOrders(static_cast<size_t>(index) + 1, medals.size(), -1);
    return true;
}

int32_t ClanMedalList::IndexOf(uint32_t id) const
{
    for (size_t index = 0; index < medals.size(); ++index) {
        if (medals[index]->id == id)
            return static_cast<int32_t>(index);
    }
    return -1;
}

// Needs a renumbered list, where hidden medals come first: before the first shown medal there is a
// hidden neighbour or none, and the result is false.
bool ClanMedalList::FindShownPair(uint32_t id, bool before, size_t& first, size_t& second) const
{
    const int32_t index = IndexOf(id);
    if (index < 0 || (before && index == 0) || (!before && static_cast<size_t>(index) + 1 >= medals.size()))
        return false;
    first = before ? static_cast<size_t>(index) - 1 : static_cast<size_t>(index);
    second = first + 1;
    return medals[first]->order >= 0 && medals[second]->order >= 0;
}

// The range is half open and counts list positions, not orders.
void ClanMedalList::ShiftOrders(size_t from, size_t to, int32_t delta)
{
    for (size_t index = from; index < to && index < medals.size(); ++index)
        medals[index]->SetOrder(ClampMedalOrder(medals[index]->order + delta));
}
