#include "media/DynamicTexture.h"

DynamicTexture::DynamicTexture(int width, int height)
    : m_hge(hgeCreate(HGE_VERSION))
    , m_handle(m_hge->Texture_Create(width, height))
{
}

DynamicTexture::~DynamicTexture()
{
    if (m_handle)
        m_hge->Texture_Free(m_handle);
    m_hge->Release();
}
