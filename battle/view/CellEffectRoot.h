#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "media/SceneNode.h"

// One cell's stack of floating labels: a node that drifts slowly up, a new label shows at the base and
// pushes the older ones up by its own height.
class CellEffectRoot : public Object {
public:
    static constexpr float kBaseRise = 70.0f;
    static constexpr float kDriftSpeed = 20.0f;
    static constexpr float kLabelGap = 10.0f;

    // The stack hangs under the map view's root, above the cell.
    explicit CellEffectRoot(const CellPoint& cell);
    ~CellEffectRoot() override;

    void AddLabel(const IntrusivePtr<SceneNode>& label);
    bool HasLiveLabels() const;

    const CellPoint& GetCell() const { return m_cell; }
    const IntrusivePtr<SceneNode>& GetNode() const { return m_node; }
    const Vector2& GetBase() const { return m_base; }

private:
    CellPoint m_cell;
    IntrusivePtr<SceneNode> m_node;
    Vector2 m_base;
};
