#pragma once

#include "battle/world/GameUnit.h"
#include "gui/Screen.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// The battle screen.
class GameScreen : public Screen {
public:
    GameScreen();

    void ProcessInput() override { }

    // The unit panel (toolbar, action points) for the unit; none clears it.
    void RefreshUnitPanel(const IntrusivePtr<GameUnit>& unit);
    // A banner that fades in and out; kind 0 is the plain form. Nothing for an empty text.
    void ShowBattleNotice(const std::string& text, int32_t kind);
    // One line of the chat announcements above the map.
    void ShowAnnouncement(const std::string& text) { m_announcements.push_back(text); }
    // The turn's objective for a player new to the game; shown in place of the debug label.
    void ShowObjective(const std::string& text) { m_objective = text; }
    void SetOwnTurn(bool own) { m_ownTurn = own; }

    // The participants' list beside the map.
    void UpdatePlayerList() { ++m_playerListUpdates; }
    int32_t GetPlayerListUpdateCount() const { return m_playerListUpdates; }

    void SetCountdown(int64_t milliseconds) { m_countdown = milliseconds; }
    // Milliseconds of the battle left, counted down and shown as minutes and seconds.
    int64_t GetCountdown() const { return m_countdown; }
    const IntrusivePtr<GameUnit>& GetPanelUnit() const { return m_panelUnit; }
    int32_t GetPanelRefreshCount() const { return m_panelRefreshes; }
    const std::string& GetNotice() const { return m_notice; }
    // The minimap shown on the screen; the marks hang their dots on it.
    const IntrusivePtr<SceneNode>& GetMinimapBase() const { return m_minimapBase; }
    void SetMinimapBase(const IntrusivePtr<SceneNode>& minimap) { m_minimapBase = minimap; }
    const std::vector<std::string>& GetAnnouncements() const { return m_announcements; }
    const std::string& GetObjective() const { return m_objective; }
    bool IsOwnTurn() const { return m_ownTurn; }

private:
    int64_t m_countdown { 0 };
    IntrusivePtr<GameUnit> m_panelUnit;
    int32_t m_panelRefreshes { 0 };
    int32_t m_playerListUpdates { 0 };
    std::string m_notice;
    IntrusivePtr<SceneNode> m_minimapBase;
    std::vector<std::string> m_announcements;
    std::string m_objective;
    bool m_ownTurn { false };
};
