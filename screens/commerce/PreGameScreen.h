#pragma once

#include "battle/world/GameListHelpers.h"
#include "battle/world/GameParamsHeader.h"
#include "battle/world/PreGamePlayerSlots.h"
#include "gui/Action.h"
#include "gui/Screen.h"

#include <cstdint>
#include <optional>

// The pre-game room. Its game header is the battle controller's; the room keeps the slots.
class PreGameScreen : public Screen {
public:
    static constexpr int64_t kSettingsDelayMs = 300;
    static constexpr int32_t kNoSlot = -1;

    PreGameScreen();
    PreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots);

    // Sends the changed settings once they rest for the delay.
    void Execute() override;
    // The first call lets the server's messages through again.
    void ProcessInput() override;

    void ApplyGameState(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
    // After a settings change of the creator: the others are no longer ready; the change waits to be sent.
    void CommitSettings();

    // The creator's click on a slot: drops a dragged player there, picks a player up, or opens or closes the slot.
    void OnSlotClick(int32_t slot);
    void OnKick(int32_t slot);
    // Bans the dragged player.
    void OnBan();
    void OnStart();
    void CancelDrag();

    const PreGamePlayerSlots& GetSlots() const { return m_slots; }
    const TeamCounters& GetTeamLayout() const { return m_layout; }
    bool IsCreator() const { return m_isCreator; }
    bool IsFreeForAll() const { return m_freeForAll; }
    int32_t GetCreatorSlot() const { return m_creatorSlot; }
    int32_t GetDraggedSlot() const { return m_draggedSlot; }
    bool IsSettingsChangePending() const { return m_settingsStamp.has_value(); }

private:
    // The slots as the room shows them; asks to ban ignored players while the option says so.
    void RefreshSlots();
    // Opens a closed slot; closes an open one only when two teams keep a usable slot without it.
    void ToggleSlot(int32_t slot);
    bool HasPlayer(int32_t slot) const;

    PreGamePlayerSlots m_slots;
    TeamCounters m_layout {};
    bool m_isCreator { false };
    bool m_freeForAll { false };
    bool m_inputStarted { false };
    int32_t m_creatorSlot { 0 };
    int32_t m_draggedSlot { kNoSlot };
    // Game-timer time of the last settings change not yet sent.
    std::optional<int64_t> m_settingsStamp;
};

// Pushes the room at a transition's switch point; the room lets the held messages through.
class SwitchToPreGameAction : public Action {
public:
    SwitchToPreGameAction(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
    void Execute() override;

private:
    GameParamsHeader m_header;
    PreGamePlayerSlots m_slots;
};

// Holds the server's messages and fades to a new pre-game room.
void SwitchToPreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots);
