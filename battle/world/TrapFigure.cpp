/*
 * Creates trap figures through an installed maker function; until InstallMaker is called, Make
 * returns null.
 */
#include "battle/world/TrapFigure.h"

namespace {

TrapFigure::Maker s_maker = nullptr;

}

void TrapFigure::InstallMaker(Maker maker)
{
    s_maker = maker;
}

IntrusivePtr<TrapFigure> TrapFigure::Make(const std::string& templatePath, uint32_t color)
{
    return s_maker ? s_maker(templatePath, color) : nullptr;
}
