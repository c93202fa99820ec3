/*
 * Hands four makers to the model's classes as plain function pointers, so that records can get a
 * map view, figures and unit pictures through base types, without naming the view's classes.
 * Installing builds nothing; each maker does its work when it is called.
 */
#include "battle/view/InstallBattleView.h"

#include "battle/view/MapView.h"
#include "battle/view/VisualTrap.h"
#include "battle/view/VisualUnit.h"
#include "model/lobby/PlayerTag.h"
#include "model/world/UnitFaceManager.h"

namespace {

// Made when a record first asks for it.
MapCanvas* FindMapView()
{
    return MapView::Instance();
}

IntrusivePtr<UnitFigure> MakeVisualUnit(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag)
{
    // Any non-zero flag counts as true.
    return MakeCounted<VisualUnit>(face, outfit, lookFlag != 0);
}

IntrusivePtr<TrapFigure> MakeVisualTrap(const std::string& templatePath, uint32_t color)
{
    return MakeCounted<VisualTrap>(templatePath, color);
}

// A player list's picture of one unit: its face elements and outfit, standing, in the list's colour.
IntrusivePtr<SceneNode> MakeUnitLook(const PlayerOutfit::UnitLook& unit, bool male, uint32_t color)
{
    UnitFaceSet face;
    for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot)
        face.baseIds[slot] = static_cast<uint16_t>(unit.faceIds[slot]);
    auto look = MakeCounted<UnitFaceManager>(face, male);
    look->SetTint(color);
    look->SetAppearance(unit.outfit);
    auto node = MakeCounted<SceneNode>();
    look->SetTargetNode(node);
    // Comes after the tint, outfit and target node are set: only the node is returned, so the
    // picture has to be drawn into it before the local face manager goes out of scope.
    look->Update(false);
    return node;
}

}

void InstallBattleView()
{
    MapCanvas::Install(&FindMapView);
    UnitFigure::InstallMaker(&MakeVisualUnit);
    TrapFigure::InstallMaker(&MakeVisualTrap);
    PlayerOutfit::InstallLookMaker(&MakeUnitLook);
}
