#include "screens/lobby/common/TextRowItem.h"

#include "gui/TextBlock.h"

namespace {

constexpr int32_t kFont = 0;
constexpr uint32_t kColor = 0xFFFFFFFF;
constexpr int32_t kShadowType = -1;
constexpr uint32_t kShadowColor = 0xFF000000;
constexpr float kRowY = -8.0f;
constexpr float kRowZ = -0.2f;

}

IntrusivePtr<GUIGridItem> MakeTextRowItem(const std::string& text, float x, const std::string& hint)
{
    auto node = MakeCounted<SceneNode>();
    BuildTextBlock(text, node, kFont, kColor, kShadowType, kShadowColor);
    node->SetPosition(x, kRowY, kRowZ);
    return MakeCounted<GUIGridItem>(node, hint, 0, 0);
}
