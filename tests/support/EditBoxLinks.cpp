/*
 * Finds the middle of a link in an edit box by walking down the lines and adding up their heights.
 */
#include "support/EditBoxLinks.h"

#include "gui/EditBoxText.h"
#include "gui/GUIComponent.h"
#include "gui/GUIEditBox.h"

bool FindLastLink(const GUIEditBox& box, Vector2& point)
{
    const Vector3 world = box.GetComponent()->GetWorldPosition();
    float top = world.y - box.GetHeight() / 2;
    bool found = false;
    for (int32_t index = box.GetFirstVisibleLine(); index < box.GetLineCount(); ++index) {
        IntrusivePtr<GUIEditBox::Line> line = box.GetLine(index);
        for (int32_t column = 0; column < line->GetChunkCount(); ++column) {
            if (line->GetChunk(column)->kind != GUIEditBox::Chunk::kLink)
                continue;
            // The next column's x serves as this chunk's right edge: edges 10 and 30 give 20 from
            // the box's left side.
            point.x = world.x - box.GetWidth() / 2 + (line->GetX(column) + line->GetX(column + 1)) / 2;
            point.y = top + line->height / 2;
            found = true;
        }
        top += line->height;
    }
    return found;
}
