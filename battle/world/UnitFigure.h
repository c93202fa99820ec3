#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

class UnitFaceSet;
struct OutfitInfo;

// A battle unit's figure on the map, as the unit drives it; the battle view's visual unit is one. The view
// installs the maker at start-up; until then units have no figure.
class UnitFigure : public Object {
public:
    static constexpr uint32_t kNoColor = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultShadowColor = 0xFF000000;

    using Maker = IntrusivePtr<UnitFigure> (*)(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    static void InstallMaker(Maker maker);
    // Null before a maker is installed.
    static IntrusivePtr<UnitFigure> Make(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    // A walk to the cell, or only a turn on the same cell; direction -1 means 7. Consumes the jump flag.
    virtual void SetCell(const CellPoint& cell, int32_t direction) = 0;
    // Clamped to 0 .. 1.
    virtual void SetHealthBar(float fraction) = 0;
    // A translucent copy of the unit rises and fades.
    virtual void PlayAfterimage() = 0;
    virtual const IntrusivePtr<SceneNode>& GetNode() const = 0;

    // Set before a relocation shown with an after-image instead of a walk.
    bool jump { false };
    // A team colour once the battle controller sets one.
    uint32_t color { kNoColor };
    uint32_t shadowColor { kDefaultShadowColor };
    std::string ownerName;
};
