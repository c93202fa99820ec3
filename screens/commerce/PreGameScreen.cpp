#include "screens/commerce/PreGameScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/PreGameRequests.h"
#include "core/app/Application.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"

#include <memory>

namespace {

int64_t GameTime()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}

// The current area's slots; every slot without an area.
int8_t MaxPlayersInGame()
{
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    return area ? area->max_players_in_game : static_cast<int8_t>(PreGamePlayerSlots::kSlotCount);
}

std::string OwnNick()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player ? player->GetNick() : std::string();
}

}

PreGameScreen::PreGameScreen()
{
    name = ScreenNames[kPreGameScreen];
}

PreGameScreen::PreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
    : PreGameScreen()
{
    ApplyGameState(header, slots);
}

void PreGameScreen::Execute()
{
    Screen::Execute();
    if (!m_settingsStamp || GameTime() - *m_settingsStamp <= kSettingsDelayMs)
        return;
    m_settingsStamp.reset();
    SendGameParams(BattleController::Instance()->GetGameParams().header);
}

void PreGameScreen::ProcessInput()
{
    if (m_inputStarted)
        return;
    m_inputStarted = true;
    GameClient::Instance()->SetPauseIncoming(false);
}

void PreGameScreen::ApplyGameState(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
{
    if (HasPlayer(m_draggedSlot)) {
        const auto& incoming = slots.player[static_cast<size_t>(m_draggedSlot)];
        if (!incoming || incoming->nick != m_slots.player[static_cast<size_t>(m_draggedSlot)]->nick)
            m_draggedSlot = kNoSlot;
    }
    BattleController::Instance()->SetGameHeader(header);
    m_slots = slots;
    const int8_t maxPlayers = MaxPlayersInGame();
    DistributeOverTeams(maxPlayers, static_cast<int8_t>(header.teamCount), m_layout);
    m_freeForAll = static_cast<int8_t>(header.teamCount) >= maxPlayers;
    m_isCreator = OwnNick() == header.creatorNick;
    RefreshSlots();
}

void PreGameScreen::CommitSettings()
{
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
        if (static_cast<int32_t>(slot) != m_creatorSlot)
            m_slots.ready[slot] = false;
    }
    const GameParamsHeader header = BattleController::Instance()->GetGameParams().header;
    const PreGamePlayerSlots slots = m_slots;
    ApplyGameState(header, slots);
    m_settingsStamp = GameTime();
}

void PreGameScreen::OnSlotClick(int32_t slot)
{
    if (slot < 0 || !m_isCreator)
        return;
    if (m_draggedSlot != kNoSlot) {
        if (slot != m_draggedSlot)
            SendPreGameSlot(static_cast<int8_t>(m_draggedSlot), static_cast<int8_t>(slot));
        CancelDrag();
        return;
    }
    if (!HasPlayer(slot)) {
        ToggleSlot(slot);
        return;
    }
    // In a free-for-all room the creator's own slot stays put.
    if (!m_freeForAll || slot != m_creatorSlot)
        m_draggedSlot = slot;
}

void PreGameScreen::OnKick(int32_t slot)
{
    if (HasPlayer(slot))
        SendPreGameText(m_slots.player[static_cast<size_t>(slot)]->nick, false);
}

void PreGameScreen::OnBan()
{
    if (m_draggedSlot == kNoSlot)
        return;
    if (HasPlayer(m_draggedSlot))
        SendPreGameText(m_slots.player[static_cast<size_t>(m_draggedSlot)]->nick, true);
    CancelDrag();
}

void PreGameScreen::OnStart()
{
    if (m_isCreator)
        SendPreGameReady();
}

void PreGameScreen::CancelDrag()
{
    if (m_draggedSlot == kNoSlot)
        return;
    m_draggedSlot = kNoSlot;
    RefreshSlots();
}

void PreGameScreen::RefreshSlots()
{
    const GameParamsHeader& header = BattleController::Instance()->GetGameParams().header;
    const GameClient* client = GameClient::Instance();
    const bool banIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameJoin];
    for (size_t slot = 0; slot < PreGamePlayerSlots::kSlotCount; ++slot) {
        const IntrusivePtr<PlayerTag>& player = m_slots.player[slot];
        if (!player)
            continue;
        if (player->nick == header.creatorNick)
            m_creatorSlot = static_cast<int32_t>(slot);
        if (banIgnored && client->IsInPlayerList(GameClient::kListIgnore, player->nick))
            SendPreGameText(player->nick, true);
    }
}

void PreGameScreen::ToggleSlot(int32_t slot)
{
    const int32_t state = m_slots.GetSlotState(slot);
    if (state == PreGamePlayerSlots::kStateClosed)
        SendPreGameFlag(static_cast<int8_t>(slot), true);
    else if (state == PreGamePlayerSlots::kStateOpen && m_slots.CanCloseSlot(slot, m_layout))
        SendPreGameFlag(static_cast<int8_t>(slot), false);
}

bool PreGameScreen::HasPlayer(int32_t slot) const
{
    return PreGamePlayerSlots::IsValidSlotIndex(slot) && m_slots.player[static_cast<size_t>(slot)];
}

SwitchToPreGameAction::SwitchToPreGameAction(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
    : m_header(header)
    , m_slots(slots)
{
}

void SwitchToPreGameAction::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<PreGameScreen>(m_header, m_slots), 0, true);
}

void SwitchToPreGameScreen(const GameParamsHeader& header, const PreGamePlayerSlots& slots)
{
    BattleController::Instance()->ClosePopups();
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToPreGameAction>(header, slots));
    ScreenManager::Instance()->Push(transition, 0, true);
}
