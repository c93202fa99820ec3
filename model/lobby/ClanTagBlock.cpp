/*
 * Reads a list of short clan records from a stream, keeps it in wire order and turns a clan id
 * into text for the interface. FormatClanName goes through FindClan, a linear search, and then
 * lets the record build its markup. Additions, removals and lookups share the one vector.
 */
#include "model/lobby/ClanTagBlock.h"

#include "core/util/file/StreamOperators.h"
#include "gui/TextMarkup.h"

namespace {

constexpr uint16_t kCountTopBit = 0x8000;

}

bool ClanTag::Read(BaseFile& stream)
{
    stream >> clanId >> flags >> name;
    return !stream.HasOverrun();
}

std::string ClanTag::GetIconMarkup() const
{
    return "#{clan" + std::to_string(clanId) + "}";
}

std::string ClanTag::GetNameMarkup() const
{
    return GetIconMarkup() + " " + EscapeMarkup(name);
}

bool ClanTagBlock::Read(BaseFile& stream)
{
    clans.clear();
    uint16_t count = 0;
    stream >> count;
    if ((count & kCountTopBit) != 0)
        return !stream.HasOverrun();
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto clan = MakeCounted<ClanTag>();
        // The result is not looked at here: a record cut off by the end of the stream is still
        // added, and the last check returns false.
        clan->Read(stream);
        clans.push_back(clan);
    }
    return !stream.HasOverrun();
}

void ClanTagBlock::Add(const IntrusivePtr<ClanTag>& clan)
{
    if (clan)
        clans.push_back(clan);
}

bool ClanTagBlock::RemoveClan(uint16_t id)
{
    for (auto clan = clans.begin(); clan != clans.end(); ++clan) {
        if ((*clan)->clanId == id) {
            clans.erase(clan);
            return true;
        }
    }
    return false;
}

IntrusivePtr<ClanTag> ClanTagBlock::FindClan(uint16_t id) const
{
    if (id == 0)
        return nullptr;
    for (const IntrusivePtr<ClanTag>& clan : clans) {
        if (clan->clanId == id)
            return clan;
    }
    return nullptr;
}

std::string ClanTagBlock::FormatClanName(uint16_t id, bool withIcon) const
{
    IntrusivePtr<ClanTag> clan = FindClan(id);
    if (!clan)
        return "";
    // Both branches escape the name, so markup typed into it is shown as text.
    return withIcon ? clan->GetNameMarkup() : EscapeMarkup(clan->name);
}
