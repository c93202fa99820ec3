/*
 * Holds the one installed maker function and routes the creation of trap figures through it.
 */
#include "model/world/TrapFigure.h"

namespace {

TrapFigure::Maker s_trapMaker = nullptr;

}

void TrapFigure::InstallMaker(Maker maker)
{
    s_trapMaker = maker;
}

IntrusivePtr<TrapFigure> TrapFigure::Make(const std::string& templatePath, uint32_t color)
{
    return s_trapMaker ? s_trapMaker(templatePath, color) : nullptr;
}
