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
    auto node = MakeCounted<SceneNode>();
    BuildTextBlock(text, node, kTextRowItemFont, kTextRowItemColor, kTextRowItemShadowType, kTextRowItemShadowColor);
    node->SetPosition(x, kRowY, kRowZ);
    return MakeCounted<GUIGridItem>(node, hint, 0, 0);
}
