/*
 * Keeps one mark per player id and decides which of them are shown. Visibility lives in each mark
 * as well as in m_showAll: a new mark gets it when it is made, and SetShowAll goes over the
 * existing ones again.
 */
#include "battle/view/MarkManager.h"

#include "client/GameClient.h"
#include "model/world/TeamColorTable.h"

MarkManager::MarkManager(bool showAll)
{
    SetShowAll(showAll);
}

bool MarkManager::IsOwn(int64_t playerId)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && own->id == playerId;
}

IntrusivePtr<VisualMark> MarkManager::AddMark(const IntrusivePtr<PlayerItem>& participant)
{
    if (!participant || !participant->player)
        return nullptr;
    const int64_t id = participant->player->id;
    auto found = m_marks.find(id);
    // A known mark only moves; its colour and visibility stay as they were, even if the own player
    // has changed since.
    if (found != m_marks.end()) {
        found->second->SetCell(participant->markCell);
        return found->second;
    }
    const bool own = IsOwn(id);
    const uint32_t color = own ? kOwnColor : TeamColorOr(participant->index, kFallbackColor);
    auto mark = MakeCounted<VisualMark>(participant->index, participant->markCell, color, m_showAll || own);
    m_marks.emplace(id, mark);
    return mark;
}

void MarkManager::SetShowAll(bool showAll)
{
    m_showAll = showAll;
    for (const auto& [id, mark] : m_marks)
        mark->SetShown(showAll || IsOwn(id));
}

IntrusivePtr<VisualMark> MarkManager::FindAt(const CellPoint& cell) const
{
    for (const auto& [id, mark] : m_marks) {
        if (mark->IsShown() && mark->GetCell() == cell)
            return mark;
    }
    return nullptr;
}
