/*
 * Keeps the installed lookup and calls it anew for each request.
 */
#include "model/world/MapCanvas.h"

namespace {

MapCanvas::Lookup s_lookup = nullptr;

}

void MapCanvas::Install(Lookup lookup)
{
    s_lookup = lookup;
}

MapCanvas* MapCanvas::Get()
{
    return s_lookup ? s_lookup() : nullptr;
}
