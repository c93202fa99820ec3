#include "rules/UnitFaceRepository.h"

void UnitFaceRepository::Preload()
{
    if (m_loaded)
        return;
    ++m_preloads;
    m_loaded = true;
}
