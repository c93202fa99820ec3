#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"
#include "gui/GUITab.h"
#include "model/lobby/MSGData.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class MessageManager;

// One chat channel: its messages go to one tab.
class MsgChannelData : public Object {
public:
    // Past this many messages the oldest go, a batch at a time; as many as the chat queue keeps of one channel.
    static constexpr size_t kMaxMessages = 300;
    static constexpr size_t kDropBatch = 50;

    MsgChannelData(const std::string& channelKey, const std::string& channelName, MessageManager* channelOwner);

    int32_t GetCode() const;
    // Battle team, moderator, clan and private channels.
    bool IsPersonal() const;
    // Hiding takes the tab off the strip; the channel keeps its messages.
    void SetHidden(bool hide);
    // Shows the channel again and returns its tab (made when the strip has none); null without a strip.
    IntrusivePtr<GUITabItem> CreateTab(bool select);
    void AppendMessage(const IntrusivePtr<MSGData>& message);
    // Builds renderedText from every message; false when it was already built and not forced.
    bool RenderText(float width, bool force);
    void Clear();

    std::string key;
    std::string name;
    uint64_t serial { 0 };
    bool isPrivate { false };
    bool hidden { false };
    bool active { false };
    bool highlight { false };
    std::deque<IntrusivePtr<MSGData>> messages;
    std::string renderedText;
    MessageManager* owner { nullptr };

private:
    // What one message added to renderedText: its bytes with the line feed before it, and its lines.
    struct Rendered {
        size_t bytes { 0 };
        int32_t lines { 0 };
    };

    void AddRendered(const std::vector<std::string>& lines);
    void DropOldest();
    bool IsShown() const;

    // One per message while renderedText is built.
    std::deque<Rendered> m_rendered;
};

// The chat model: its channels, the routing of each line to one of them, and the chat widgets of the screen that
// shows it. The session reaches it only through the hooks, which the game client installs.
class MessageManager {
public:
    static constexpr uint32_t kPrivateInputColor = 0xFF22FFFF;
    static constexpr uint32_t kCommonInputColor = 0xFFFFFF22;
    static constexpr float kTextMargin = 20.0f;
    static constexpr int32_t kReportLength = 90;

    MessageManager() = default;
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;
    ~MessageManager();

    // Null for "$sc" and "$sd"; does not look for an existing channel first.
    IntrusivePtr<MsgChannelData> CreateChannel(const std::string& name, bool createTab, bool select);
    // "$sd" the active channel, "$sc" the selected one, any other name by its key, letter case ignored.
    IntrusivePtr<MsgChannelData> FindChannel(const std::string& name) const;
    IntrusivePtr<MsgChannelData> FindChannelById(uint64_t serial) const;
    // Null while the chat has no tab strip or no tab is selected.
    IntrusivePtr<MsgChannelData> GetSelectedChannel() const;
    IntrusivePtr<MsgChannelData> GetActiveChannel() const;
    void SetActiveChannel(const IntrusivePtr<MsgChannelData>& channel);
    // Every channel of exactly that name; only while the chat has a tab strip.
    void HideChannels(const std::string& name);
    // Every channel of exactly that name, with its tab when there is a strip.
    void RemoveChannels(const std::string& name);
    // A tab for every channel that is not hidden.
    void RebuildTabs();
    // The screen's chat widgets; nulls unbind them.
    void BindGui(const IntrusivePtr<GUITab>& tabs, const IntrusivePtr<GUIEditBox>& view,
        const IntrusivePtr<GUIEditBox>& input);
    // Once a frame: the approval check, Ctrl+Tab, and at most one line from the queue, which it returns.
    IntrusivePtr<MSGData> Update();
    void DeliverMessage(const IntrusivePtr<MSGData>& message);
    // Splits a typed line into the channel it goes to and the text: "/w nick text", "/t", "/c", "/m", "/ba" and
    // "/bt" (the first four also as typed on a Cyrillic layout). Without a prefix the target stays empty, or with
    // useSelected becomes the selected tab's channel.
    void ParseChatTarget(const std::string& line, std::string& target, std::string& body, bool useSelected) const;

    static void OnTabSelected(const IntrusivePtr<GUITab>& tabs, int32_t index);
    static void OnTabActivated(const IntrusivePtr<GUITab>& tabs, int32_t index);
    static void OnTabClosed(const IntrusivePtr<GUITab>& tabs, int32_t index);
    void OnReportButton();
    void OnReportConfirmed(const std::string& text);

    const IntrusivePtr<GUITab>& GetTabs() const { return m_tabs; }
    const IntrusivePtr<GUIEditBox>& GetView() const { return m_view; }
    const IntrusivePtr<GUIEditBox>& GetInput() const { return m_input; }
    // The channel of the strip's tab at the index.
    IntrusivePtr<MsgChannelData> ChannelOfTab(int32_t index) const;
    float GetTextWidth() const;
    // The sender is the own nick, letter case ignored.
    bool IsOwnLine(const MSGData& message) const;

    // Opens the approval screen for the next waiting player request.
    std::function<void()> onApprovalRequested;
    // Sends a chat line or command to a channel under the chat rules.
    std::function<bool(const std::string& target, const std::string& text)> onChatSendRequested;
    std::function<bool(const std::string& nick)> onWhoisRequested;
    // A line for the player arrived while the window was in the background.
    std::function<void()> onWindowFlashRequested;
    // The current location's title; empty outside a location.
    std::function<std::string()> currentAreaTitle;

    std::vector<IntrusivePtr<MsgChannelData>> channels;
    std::string ownNick;

private:
    static MessageManager* OwnerOf(const GUITab& tabs);
    void CycleTabs();
    void ShowChannel(MsgChannelData& channel);

    IntrusivePtr<GUITab> m_tabs;
    IntrusivePtr<GUIEditBox> m_view;
    IntrusivePtr<GUIEditBox> m_input;
    IntrusivePtr<GUIComponent> m_reportButton;
};

// A channel's identity: battle, location and clan channels carry the id of theirs after a "$".
std::string MakeChannelKey(const std::string& name);
