/*
 * Gives access to battle fields owned elsewhere through stored pointers, so getters show current
 * values and the pointed-to fields must outlive the attachment until Detach.
 */
#include "model/world/BattleState.h"

#include "model/world/GameTurnManager.h"
#include "rules/Stuff.h"

void BattleState::Attach(const Fields& fields)
{
    m_fields = fields;
    Stuff::SetHighlightedItems(fields.highlightedItems);
}

void BattleState::Detach()
{
    m_fields = Fields();
    Stuff::SetHighlightedItems(nullptr);
}

const std::set<int64_t>& BattleState::GetHighlightedItems() const
{
    // A static, because the getter returns a reference that must outlive the call.
    static const std::set<int64_t> none;
    return m_fields.highlightedItems ? *m_fields.highlightedItems : none;
}

const IntrusivePtr<GameTurnManager>& BattleState::GetTurnManager() const
{
    static const IntrusivePtr<GameTurnManager> none;
    return m_fields.turnManager ? *m_fields.turnManager : none;
}
