#include "screens/lobby/common/TextRowItem.h"

#include "gui/TextBlock.h"

namespace {

constexpr int32_t kTextRowItemFont = 0;
constexpr uint32_t kTextRowItemColor = 0xFFFFFFFF;
constexpr int32_t kTextRowItemShadowType = -1;
constexpr uint32_t kTextRowItemShadowColor = 0xFF000000;
constexpr float kRowY = -8.0f;
constexpr float kRowZ = -0.2f;

}

IntrusivePtr<GUIGridItem> MakeTextRowItem(const std::string& text, float x, const std::string& hint)
{
    auto item = MakeCounted<GUIGridItem>(nullptr, hint, 0, 0);
    item->makeNode = [text, x] {
        auto block = MakeCounted<SceneNode>();
        BuildTextBlock(
            text, block, kTextRowItemFont, kTextRowItemColor, kTextRowItemShadowType, kTextRowItemShadowColor);
        block->SetPosition(x, kRowY, kRowZ);
        // The grid places the row's own node in the cell, so the text keeps its place inside it.
        auto row = MakeCounted<SceneNode>();
        row->Attach(block);
        return row;
    };
    return item;
}
