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

    enum EAfterimage : int32_t {
        kAfterimageHit = 0,
        kAfterimageJump = 1,
    };

    using Maker = IntrusivePtr<UnitFigure> (*)(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    static void InstallMaker(Maker maker);
    // Null before a maker is installed.
    static IntrusivePtr<UnitFigure> Make(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    // A walk to the cell, a jump with instantMove, or only a turn on the same cell; direction -1 means 7.
    // Clears instantMove.
    virtual void SetCell(const CellPoint& cell, int32_t direction) = 0;
    // Clamped to 0 .. 1.
    virtual void SetHealthBar(float fraction) = 0;
    virtual void PlayAfterimage(int32_t kind) = 0;
    // Only a figure with its colour marker takes the colour.
    virtual void SetColor(uint32_t color) = 0;
    virtual void SetShadowColor(uint32_t color) = 0;
    virtual uint32_t GetShadowColor() const = 0;
    virtual const IntrusivePtr<SceneNode>& GetNode() const = 0;

    // Set before a relocation shown as a jump instead of a walk.
    bool instantMove { false };
    uint32_t teamColor { kNoColor };
    std::string ownerName;
};
