/*
 * Keeps the chat's channels and resolves names to them. ChannelCodeOf sorts a name into a code,
 * which decides the channel's key, its stored name and whether it can be created at all. Keys hold
 * the battle, location or clan id of the moment they are made, so after a change of clan a lookup
 * by the same name no longer meets the old clan's channel. Waiting lines come from MessageQueue
 * through Update, one per call.
 */
#include "lobby/MessageManager.h"

#include "core/util/TextCase.h"
#include "lobby/ChannelCode.h"
#include "lobby/MessageQueue.h"
#include "lobby/Player.h"
#include "lobby/SessionState.h"

#include <algorithm>

namespace {

uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

std::string CanonicalName(const std::string& name, int32_t code)
{
    // Codes below kChatChannelCount take the table's spelling; other channels keep the name as
    // given.
    return code < kChatChannelCount ? ChatChannelNames[code] : name;
}

}

MsgChannelData::MsgChannelData(
    const std::string& channelKey, const std::string& channelName, MessageManager* channelOwner)
    : key(channelKey)
    , name(channelName)
    , serial(NextSerial())
    , owner(channelOwner)
{
}

int32_t MsgChannelData::GetCode() const
{
    return ChannelCodeOf(name);
}

void MsgChannelData::CreateTab(bool)
{
    hidden = false;
}

IntrusivePtr<MsgChannelData> MessageManager::CreateChannel(const std::string& name, bool createTab, bool select)
{
    const int32_t code = ChannelCodeOf(name);
    // These two names are aliases that FindChannel resolves to an existing channel, so they get
    // none of their own.
    if (code == kChannelSelected || code == kChannelActive)
        return nullptr;
    IntrusivePtr<MsgChannelData> channel
        = MakeCounted<MsgChannelData>(MakeChannelKey(name), CanonicalName(name, code), this);
    channel->isPrivate = code == kChannelPrivate;
    channels.push_back(channel);
    if (createTab)
        channel->CreateTab(select);
    return channel;
}

IntrusivePtr<MsgChannelData> MessageManager::FindChannel(const std::string& name) const
{
    const int32_t code = ChannelCodeOf(name);
    if (code == kChannelActive)
        return GetActiveChannel();
    if (code == kChannelSelected)
        return GetSelectedChannel();
    // The key is rebuilt from the current session ids, as in CreateChannel, and both sides are
    // lowered before comparing.
    const std::string wanted = ToLower(MakeChannelKey(name));
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (ToLower(channel->key) == wanted)
            return channel;
    }
    return nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::GetSelectedChannel() const
{
    return nullptr;
}

IntrusivePtr<MsgChannelData> MessageManager::GetActiveChannel() const
{
    for (const IntrusivePtr<MsgChannelData>& channel : channels) {
        if (channel->active)
            return channel;
    }
    // Reached when no channel is marked active.
    return GetSelectedChannel();
}

IntrusivePtr<MSGData> MessageManager::Update()
{
    return MessageQueue::Instance()->Pop();
}

void MessageManager::RemoveChannels(const std::string& name)
{
    // This compares names, not keys, and minds letter case: clan channels kept for clans 5 and 7
    // share a name and go together.
    std::erase_if(channels, [&](const IntrusivePtr<MsgChannelData>& channel) { return channel->name == name; });
}

std::string MakeChannelKey(const std::string& name)
{
    const int32_t code = ChannelCodeOf(name);
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    switch (code) {
    case kChannelBattleCommon:
    case kChannelBattleTeam:
        return name + "$" + std::to_string(SessionState::Instance()->GetGameId());
    case kChannelNone:
        // Without an own player the id part is 0. A clan channel's name gets "$12" appended for
        // clan 12 and "$0" before the player is known.
        return name + "$" + std::to_string(player ? player->locationId : 0);
    case kChannelClan:
        return name + "$" + std::to_string(player ? player->clanId : 0);
    default:
        return name;
    }
}
