#include "battle/view/StuffSlotNode.h"

#include "battle/world/GameContainer.h"
#include "client/GameClient.h"
#include "media/SceneGraph.h"
#include "rules/Stuff.h"
#include "rules/StuffProto.h"

namespace {

// Only the battle mark: no stack count, no silhouette, the "disabled" overlay on failed requirements.
constexpr uint8_t kSlotIconFlags = 4;

}

IntrusivePtr<SceneNode> CreateStuffSlotNode(const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>&,
    const StatBonus* bonus)
{
    if (!item || !item->GetPrototype() || item->GetPrototype()->GetKind() != StuffProto::kKindWeapon)
        return nullptr;
    int32_t level = 0;
    if (const GameClient* client = GameClient::Instance(); client && client->ownPlayer)
        level = client->ownPlayer->level;
    return item->CreateIconNode(bonus, level, kSlotIconFlags);
}
