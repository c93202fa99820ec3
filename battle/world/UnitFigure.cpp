/*
 * Creates figures through one process-wide function pointer, so this code needs no concrete figure
 * class.
 */
#include "battle/world/UnitFigure.h"

namespace {

UnitFigure::Maker s_maker = nullptr;

}

void UnitFigure::InstallMaker(Maker maker)
{
    s_maker = maker;
}

IntrusivePtr<UnitFigure> UnitFigure::Make(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag)
{
    return s_maker ? s_maker(face, outfit, lookFlag) : nullptr;
}
