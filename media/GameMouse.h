#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

// Room added around a hint's text.
extern Vector2 HintPadding;

// The game's own mouse cursor: a scene node that follows the mouse, the picture of the chosen cursor kind on it,
// and the hint box beside it.
class GameMouse : public Task {
public:
    static constexpr int32_t kLayer = 101;
    // A hint box draws over every screen and under the cursor.
    static constexpr int32_t kHintLayer = kLayer - 1;

    // One cursor kind: the template of its picture and where its hint box starts.
    class CursorData : public Object {
    public:
        // Makes the picture's template from its node description.
        using NodeBuilder = std::function<IntrusivePtr<SceneNode>(const XMLElement& description)>;

        CursorData() = default;
        CursorData(const XMLElement& element, const NodeBuilder& buildNode);

        // A new copy of the whole template tree; null without a template.
        IntrusivePtr<SceneNode> CreateNode() const;

        IntrusivePtr<SceneNode> node;
        Vector3 hintOffset { 6, 16, 0 };
    };

    GameMouse();
    ~GameMouse() override;

    bool AddCursor(int32_t id, const IntrusivePtr<CursorData>& data);
    // False when the id is already the current one.
    bool SetCursor(int32_t id);
    void Show(bool shown);
    void Refresh(bool force);
    // The one hint shown: it replaces the one before. Beside the mouse, or, with a place, standing on that point of
    // the screen (its bottom left corner there). Null only drops the current hint.
    void SetHint(const IntrusivePtr<SceneNode>& node, const std::optional<Vector3>& place = std::nullopt);
    void PlaceHint();
    void Execute() override;

    bool IsShown() const { return m_shown; }
    int32_t GetCursorId() const { return m_cursorId; }
    IntrusivePtr<CursorData> GetCursorData() const { return m_cursor; }
    IntrusivePtr<SceneNode> GetRootNode() const { return m_root; }
    IntrusivePtr<SceneNode> GetCursorNode() const { return m_cursorNode; }
    IntrusivePtr<SceneNode> GetHintNode() const { return m_hintNode; }
    const Vector2& GetHintSize() const { return m_hintSize; }
    const std::string& GetHintText() const { return m_hintText; }
    void SetHintText(const std::string& text) { m_hintText = text; }
    const Vector3& GetExtraHintOffset() const { return m_extraHintOffset; }
    void SetExtraHintOffset(const Vector3& offset) { m_extraHintOffset = offset; }
    int32_t GetLastHintAnchorX() const { return m_lastHintAnchorX; }
    int32_t GetLastHintAnchorY() const { return m_lastHintAnchorY; }
    void SetLastHintAnchor(int32_t x, int32_t y)
    {
        m_lastHintAnchorX = x;
        m_lastHintAnchorY = y;
    }

private:
    bool m_shown { true };
    bool m_dirty { true };
    int32_t m_cursorId { 0 };
    IntrusivePtr<CursorData> m_cursor;
    std::string m_hintText;
    Vector3 m_extraHintOffset;
    IntrusivePtr<SceneNode> m_root;
    IntrusivePtr<SceneNode> m_cursorNode;
    IntrusivePtr<SceneNode> m_hintNode;
    std::optional<Vector3> m_hintPlace;
    int32_t m_lastHintAnchorX { -1000 };
    int32_t m_lastHintAnchorY { -1000 };
    Vector2 m_hintSize;
    std::map<int32_t, IntrusivePtr<CursorData>> m_cursors;
    // The configuration's system-cursor switch as last seen, so that a change shows on the next pass.
    bool m_systemCursorSeen { false };
    bool m_systemCursor { false };
};
