#pragma once

#include "battle/view/CellEffectRoot.h"
#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <vector>

// The label stacks of the battle map, one per cell that shows labels, oldest first.
class CellEffectManager : public Object {
public:
    CellEffectManager() = default;
    ~CellEffectManager() override = default;

    // A null label is ignored.
    void Add(const IntrusivePtr<SceneNode>& label, const CellPoint& cell);
    IntrusivePtr<CellEffectRoot> FindRoot(const CellPoint& cell, bool create);
    // Drops the first stack whose labels have all expired; at most one per call.
    void Update();
    void Clear() { m_stacks.clear(); }

    const std::vector<IntrusivePtr<CellEffectRoot>>& GetStacks() const { return m_stacks; }

private:
    std::vector<IntrusivePtr<CellEffectRoot>> m_stacks;
};
