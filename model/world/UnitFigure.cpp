/*
 * Creates figures through one shared function pointer, so callers need no concrete figure class;
 * installing again replaces it.
 */
#include "model/world/UnitFigure.h"

namespace {

UnitFigure::Maker s_unitMaker = nullptr;

}

void UnitFigure::InstallMaker(Maker maker)
{
    s_unitMaker = maker;
}

IntrusivePtr<UnitFigure> UnitFigure::Make(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag)
{
    return s_unitMaker ? s_unitMaker(face, outfit, lookFlag) : nullptr;
}
