#pragma once

#include "core/object/IntrusivePtr.h"
#include "lobby/MSGData.h"

#include <cstdint>
#include <string>
#include <vector>

class MessageManager;

// One chat channel: its messages go to one tab.
class MsgChannelData : public Object {
public:
    MsgChannelData(const std::string& channelKey, const std::string& channelName, MessageManager* channelOwner);

    int32_t GetCode() const;
    // Shows the channel again; its tab is made and selected once the chat has a tab strip.
    void CreateTab(bool select);

    std::string key;
    std::string name;
    uint64_t serial { 0 };
    bool isPrivate { false };
    bool hidden { false };
    bool active { false };
    MessageManager* owner { nullptr };
};

// The lobby's chat model: its channels and the own nick they were built for.
class MessageManager {
public:
    // Null for "$sc" and "$sd"; does not look for an existing channel first.
    IntrusivePtr<MsgChannelData> CreateChannel(const std::string& name, bool createTab, bool select);
    // "$sd" the active channel, "$sc" the selected one, any other name by its key, letter case ignored.
    IntrusivePtr<MsgChannelData> FindChannel(const std::string& name) const;
    // Null while the chat has no tab strip.
    IntrusivePtr<MsgChannelData> GetSelectedChannel() const;
    IntrusivePtr<MsgChannelData> GetActiveChannel() const;
    // Takes one waiting message off the message queue and returns it; null when none.
    IntrusivePtr<MSGData> Update();
    // Every channel of exactly that name.
    void RemoveChannels(const std::string& name);
    // The screen controls the chat shows in; nulls unbind it from any screen.
    void BindGui(const IntrusivePtr<Object>& tabs, const IntrusivePtr<Object>& input)
    {
        boundTabs = tabs;
        boundInput = input;
    }

    std::vector<IntrusivePtr<MsgChannelData>> channels;
    std::string ownNick;
    IntrusivePtr<Object> boundTabs;
    IntrusivePtr<Object> boundInput;
};

// A channel's identity: battle, location and clan channels carry the id of theirs after a "$".
std::string MakeChannelKey(const std::string& name);
