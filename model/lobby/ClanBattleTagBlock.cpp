/*
 * Reads a clan's battle results and penalties from a stream, keeps them in a list and formats the
 * hint for one of them. The block's Read replaces the whole list, while Add appends a single entry
 * and drops the oldest once the limit is passed. FormatHint picks one of three texts: penalty,
 * points or battle result. The sums and the search by clan go over the list as it stands.
 */
#include "model/lobby/ClanBattleTagBlock.h"

#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"

namespace {

constexpr int32_t kFameRows = 5;
constexpr float kFameNickWidth = 150.0f;

// The texts of the score modifier bits, joined.
std::string FameModifierTexts(uint8_t mods)
{
    // Mods of 0x25 give the texts scoremod1, scoremod3 and scoremod5: any of the top three bits
    // brings the last one, and only once.
    std::string texts;
    if (mods & 0x01)
        texts += Text("fame.scoremod1");
    if (mods & 0x04)
        texts += Text("fame.scoremod3");
    if (mods & 0x08)
        texts += Text("fame.scoremod4");
    if (mods & 0xE0)
        texts += Text("fame.scoremod5");
    return texts;
}

}

bool ClanBattleTag::Read(BaseFile& stream)
{
    stream >> time >> areaId >> clanId >> mods >> points;
    for (IntrusivePtr<PlayerTagBlock>& side : sides) {
        // New blocks on each read, so a holder of the old ones keeps them unchanged.
        side = MakeCounted<PlayerTagBlock>();
        side->Read(stream);
    }
    return !stream.HasOverrun();
}

int64_t ClanBattleTag::GetLocalTime() const
{
    return SessionState::Instance()->ToLocalTime(time);
}

std::string ClanBattleTag::FormatHint(bool pointsForm) const
{
    const std::string date = FormatFileTime(GetLocalTime(), false, false);
    const int32_t shownPoints = points;

    std::string lines;
    if (IsPenalty()) {
        // Only the penalised player, without a band.
        IntrusivePtr<PlayerTag> own = sides[0] ? sides[0]->GetTag(0) : nullptr;
        lines = own ? own->FormatNickLine(0, kFameNickWidth, 0, 0) : "";
    } else {
        lines = FormatFighterRows(sides, kFameRows);
    }

    // A penalty has its own text, whichever form the caller asked for.
    if (IsPenalty())
        return FormatText(Text("fame.penalty"), { date, shownPoints, lines });
    if (pointsForm) {
        const IntrusivePtr<ClanTagBlock>& clans = SessionState::Instance()->GetAllClans();
        return FormatText(Text("fame.points"), { date, shownPoints, clans ? clans->FormatClanName(clanId, true) : "" });
    }
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(static_cast<int16_t>(areaId));
    return FormatText(Text("fame.battleresult"),
        { shownPoints, FameModifierTexts(mods), date, area ? area->GetTitle() : "???", lines });
}

bool ClanBattleTagBlock::Read(BaseFile& stream)
{
    tags.clear();
    uint16_t count = 0;
    stream >> count;
    // The overrun check keeps a short stream from adding up to 65535 entries.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto tag = MakeCounted<ClanBattleTag>();
        tag->Read(stream);
        tags.push_back(tag);
    }
    return !stream.HasOverrun();
}

void ClanBattleTagBlock::Add(const IntrusivePtr<ClanBattleTag>& tag)
{
    // With null refused here and Read making its own tags, the loops below need no null check.
    if (!tag)
        return;
    // The list has room again once a whole list has replaced it.
    if (tags.size() < kMaxEntries)
        m_overflow.EndBurst();
    tags.push_back(tag);
    if (tags.size() <= kMaxEntries)
        return;
    // One in, one out: a longer list that came through Read keeps its length and does not shrink
    // to the limit.
    tags.erase(tags.begin());
    if (m_overflow.Drop())
        LogLine(LogLevelWarning) << "ClanBattleTagBlock: more than " << kMaxEntries
                                 << " entries; the oldest are dropped";
}

IntrusivePtr<ClanBattleTag> ClanBattleTagBlock::FindByKey(uint16_t clanId) const
{
    // The first match in list order wins when a clan has several entries.
    for (const IntrusivePtr<ClanBattleTag>& tag : tags) {
        if (tag->clanId == clanId)
            return tag;
    }
    return nullptr;
}

int32_t ClanBattleTagBlock::SumValues() const
{
    // Penalties are included; SumPenalties gives their share alone.
    int32_t sum = 0;
    for (const IntrusivePtr<ClanBattleTag>& tag : tags)
        sum += tag->points;
    return sum;
}

int32_t ClanBattleTagBlock::SumPenalties() const
{
    int32_t sum = 0;
    for (const IntrusivePtr<ClanBattleTag>& tag : tags) {
        if (tag->IsPenalty())
            sum += tag->points;
    }
    return sum;
}
