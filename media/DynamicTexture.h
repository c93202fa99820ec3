#pragma once

#include "core/object/BaseCounted.h"
#include "platform/HGE.h"

// An engine texture that the program makes at run time; it frees its texture with itself.
class DynamicTexture : public Object {
public:
    DynamicTexture(int width, int height);
    DynamicTexture(const DynamicTexture&) = delete;
    DynamicTexture& operator=(const DynamicTexture&) = delete;
    ~DynamicTexture() override;

    HTEXTURE GetHandle() const { return m_handle; }

private:
    HGE* m_hge { nullptr };
    HTEXTURE m_handle { 0 };
};
