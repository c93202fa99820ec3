/*
 * Decodes chat lines and player list changes, and turns list changes into system lines for the
 * chat. HandlePlayerEvent reads a list kind and a block of tags and passes both to
 * GameClient::OnPlayerEvent, which first refreshes the own player and then merges the block into
 * the stored list of that kind. The merge compares stored tags with new ones and lets the key
 * tables or EventNotices choose the text. The first block of a kind becomes the list itself and
 * tells nothing.
 */
#include "client/messages/PlayerEventMessages.h"

#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/config/UserConfig.h"
#include "client/messages/HandlerSupport.h"
#include "core/util/FileTime.h"
#include "gui/TextMarkup.h"
#include "model/lobby/MessageQueue.h"
#include "model/world/LocationManager.h"

#include <array>

namespace {

// The values index settings.notify, so their order must stay in step with that array.
enum ENotice : size_t {
    kNoticeOnline,
    kNoticeLocation,
    kNoticeCombat,
    kNoticeLevel,
};

constexpr const char* kFriendMark = "#{friend16}|";
// Rules A and B by list kind; list 0 tells nothing.
constexpr std::array<const char*, GameClient::kPlayerListCount> kAddedKeys
    = { nullptr, "$msg.friendlist_add|", "$msg.ignorelist_add|", "$msg.event_clan_join|" };
constexpr std::array<const char*, GameClient::kPlayerListCount> kRemovedKeys
    = { nullptr, "$msg.friendlist_del|", "$msg.ignorelist_del|", "$msg.event_clan_leave|" };

bool IsNoticeOn(ENotice notice)
{
    return UserConfig::Instance()->settings.notify[notice];
}

EChatChannel ChannelOf(int32_t kind)
{
    return kind == GameClient::kListClan ? kChannelClan : kChannelActive;
}

void QueueListText(const std::array<const char*, GameClient::kPlayerListCount>& keys, int32_t kind,
    const PlayerTag& tag)
{
    if (keys[kind])
        PushSystemLine(ChannelOf(kind), keys[kind] + tag.FormatNickLink(false));
}

void QueueFriendText(const char* key, const PlayerTag& tag, const std::string& extra = "")
{
    // Parts are joined with bars: a level-up to 5 gives the key, the friend mark, the nick link
    // and then "|5". Without extra no bar follows the link.
    std::string text = std::string(key) + kFriendMark + tag.FormatNickLink(false);
    if (!extra.empty())
        text += "|" + extra;
    PushSystemLine(kChannelActive, text);
}

class EventNotices {
public:
    explicit EventNotices(int32_t ownStatus) : m_ownStatus(ownStatus) { }

    void Friend(const PlayerTag& old, const PlayerTag& now) const
    {
        // The level is tested apart from the other notices, so one update can queue two lines.
        FirstFriendNotice(old, now);
        if (now.level != old.level && now.level > 1 && IsNoticeOn(kNoticeLevel))
            QueueFriendText("$msg.event_levelup|", now, std::to_string(now.level));
    }

    static void ClanMember(const PlayerTag& old, const PlayerTag& now)
    {
        if (now.clanRank == old.clanRank)
            return;
        // The rank becomes part of a text key: rank 2 ends the line with "$clan.clanstatus2".
        PushSystemLine(kChannelClan, "$clan.newprevilege|" + now.FormatNickLink(false) + "|$clan.clanstatus"
                + std::to_string(static_cast<int8_t>(now.clanRank)));
    }

private:
    bool MayShowWhereabouts(const PlayerTag& tag) const
    {
        if ((tag.flags & PlayerTag::kFlagHidden) == 0)
            return true;
        // An own status of 2 sees hidden players of status 1 and 2 but not 3; an own status of 0
        // sees no hidden player at all.
        return m_ownStatus != 0 && m_ownStatus >= PlayerStatusLevel(tag.flags);
    }

    // The first of the offline, online, location, into-a-game and out-of-a-game notices that applies.
    void FirstFriendNotice(const PlayerTag& old, const PlayerTag& now) const
    {
        const bool offline = now.locationState == PlayerTag::kStateOffline;
        const bool wasOffline = old.locationState == PlayerTag::kStateOffline;
        // A notice that is switched off does not end the search: with online notices off, a player
        // coming online can still give a location or game notice.
        if (offline != wasOffline && IsNoticeOn(kNoticeOnline)) {
            QueueFriendText(offline ? "$msg.event_offline|" : "$msg.event_online|", now);
            return;
        }
        // Once an enabled area change is found, no game notice follows, even when the area is
        // unknown or the player's whereabouts may not be shown.
        if (now.areaId != old.areaId && now.areaId >= 0 && IsNoticeOn(kNoticeLocation)) {
            IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(now.areaId);
            if (area && MayShowWhereabouts(now))
                QueueFriendText("$msg.event_location|", now, area->GetTitle());
            return;
        }
        // Only a change between no game and some game counts; going straight from one named game
        // to another tells nothing.
        if (old.gameName.empty() == now.gameName.empty() || !IsNoticeOn(kNoticeCombat))
            return;
        if (!MayShowWhereabouts(now))
            return;
        // On leaving, only the old tag still holds the game's name.
        if (old.gameName.empty())
            QueueFriendText("$msg.event_ingame|", now, EscapeMarkup(now.gameName));
        else
            QueueFriendText("$msg.event_outgame|", now, EscapeMarkup(old.gameName));
    }

    int32_t m_ownStatus { 0 };
};

}

bool HandleChatMessage(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    MessageQueue* queue = MessageQueue::Instance();
    IntrusivePtr<MSGData> line = queue->TakeBlankLine();
    reader >> line->sender >> line->channel >> line->text;
    if (!reader.Finish())
        return false;
    // The time is not part of the body, so the line is stamped here, once the whole body has been
    // read well.
    line->time = GetCoarseFileTimeNow(true);
    queue->Push(line);
    return true;
}

bool HandlePlayerEvent(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    uint8_t kind = 0;
    auto block = MakeCounted<PlayerTagSortedBlock>();
    reader >> kind;
    // The kind later indexes the player lists, so a bad one is refused before the block is read.
    if (!reader.CheckIndex(kind, GameClient::kPlayerListCount))
        return false;
    reader.Record([&](BaseFile& stream) { return block->Read(stream); });
    if (!reader.Finish())
        return false;
    GameClient::Instance()->OnPlayerEvent(kind, block);
    return true;
}

void GameClient::OnPlayerEvent(int32_t kind, const IntrusivePtr<PlayerTagSortedBlock>& block)
{
    // Repeats the handler's range test, so a direct call cannot index outside the lists either.
    if (kind < 0 || static_cast<size_t>(kind) >= kPlayerListCount)
        return;
    playerListDirty[kind] = true;
    if (block && ownPlayer) {
        // A block of any kind may carry the own tag. Its flags are taken over before the merge,
        // because the notices below use the own status to decide what may be shown.
        if (IntrusivePtr<PlayerTag> own = block->FindByNick(ownPlayer->GetNick())) {
            ownPlayer->SetFlags(own->flags);
            ownPlayer->SetClanId(own->clanId);
            ownPlayer->SetClanRank(own->clanRank);
            // Clan id 0 means no clan, so the data kept for the former clan is dropped.
            if (ownPlayer->clanId == 0) {
                clanData.Reset();
                if (clanBattles)
                    clanBattles->Clear();
                if (clanDiplomacy)
                    clanDiplomacy->Clear();
            }
            UpdateStandardChannels();
        }
    }
    IntrusivePtr<PlayerTagSortedBlock>& list = playerLists[kind];
    if (!list) {
        list = block;
        return;
    }
    if (!block)
        return;

    const EventNotices notices(ownPlayer ? PlayerStatusLevel(ownPlayer->flags) : 0);
    const std::string ownNick = ownPlayer ? ownPlayer->GetNick() : std::string();
    bool leftClan = false;
    for (const IntrusivePtr<PlayerTag>& tag : block->GetTags()) {
        // This holds its own reference to the earlier tag, which the notices still need after the
        // list has changed.
        IntrusivePtr<PlayerTag> old = list->FindByNick(tag->nick);
        if (!old) {
            list->Insert(tag);
            QueueListText(kAddedKeys, kind, *tag);
            playerListDirty[kListLocation] = true;
            continue;
        }
        // Level 0 marks a removal: in the clan list it queues the clan leave text instead of a
        // change notice.
        if (tag->level == 0) {
            list->UpdateTag(tag->nick);
            QueueListText(kRemovedKeys, kind, *tag);
            playerListDirty[kListLocation] = true;
            // Only noted here, because list refers to the very slot that is reset below; clearing
            // it inside the loop would leave the remaining tags without a list.
            leftClan = leftClan || (kind == kListClan && ownPlayer && tag->nick == ownNick);
            continue;
        }
        list->UpdateTag(old->nick);
        list->Insert(tag);
        if (kind == kListFriends)
            notices.Friend(*old, *tag);
        else if (kind == kListClan)
            EventNotices::ClanMember(*old, *tag);
    }
    // With the slot empty, the next clan block is stored whole and without notices.
    if (leftClan)
        playerLists[kListClan].Reset();
}
