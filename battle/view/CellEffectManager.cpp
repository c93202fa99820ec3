/*
 * Groups floating labels by map cell. Add finds the cell's stack, or makes one, and hands the
 * label over at once; this matters because Update drops a stack without live labels. FindRoot
 * creates a stack just when none matches, which keeps one stack per cell.
 */
#include "battle/view/CellEffectManager.h"

#include <algorithm>

void CellEffectManager::Add(const IntrusivePtr<SceneNode>& label, const CellPoint& cell)
{
    if (!label)
        return;
    FindRoot(cell, true)->AddLabel(label);
}

IntrusivePtr<CellEffectRoot> CellEffectManager::FindRoot(const CellPoint& cell, bool create)
{
    auto found = std::find_if(m_stacks.begin(), m_stacks.end(),
        [&cell](const IntrusivePtr<CellEffectRoot>& stack) { return stack->GetCell() == cell; });
    if (found != m_stacks.end())
        return *found;
    if (!create)
        return nullptr;
    m_stacks.push_back(MakeCounted<CellEffectRoot>(cell));
    return m_stacks.back();
}

void CellEffectManager::Update()
{
    auto finished = std::find_if(m_stacks.begin(), m_stacks.end(),
        [](const IntrusivePtr<CellEffectRoot>& stack) { return !stack->HasLiveLabels(); });
    if (finished != m_stacks.end())
        m_stacks.erase(finished);
}
