#include "battle/view/InstallBattleView.h"

#include "battle/view/MapView.h"
#include "battle/view/VisualTrap.h"
#include "battle/view/VisualUnit.h"

namespace {

// Made when a record first asks for it.
MapCanvas* FindMapView()
{
    return MapView::Instance();
}

IntrusivePtr<UnitFigure> MakeVisualUnit(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag)
{
    return MakeCounted<VisualUnit>(face, outfit, lookFlag);
}

IntrusivePtr<TrapFigure> MakeVisualTrap(const std::string& templatePath, uint32_t color)
{
    return MakeCounted<VisualTrap>(templatePath, color);
}

}

void InstallBattleView()
{
    MapCanvas::Install(&FindMapView);
    UnitFigure::InstallMaker(&MakeVisualUnit);
    TrapFigure::InstallMaker(&MakeVisualTrap);
}
