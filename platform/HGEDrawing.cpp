#include "platform/HGEState.h"

namespace {

SDL_Color ColorOf(uint32_t argb)
{
    return SDL_Color { static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
        static_cast<uint8_t>(argb >> 24) };
}

}

bool HGE::Gfx_BeginScene(HTEXTURE target)
{
    State& s = *m_state;
    if (!s.renderer) {
        s.error = "Gfx_BeginScene: the engine is not initiated";
        return false;
    }
    if (target != 0) {
        s.error = "Gfx_BeginScene: render targets are not supported";
        return false;
    }
    return true;
}

void HGE::Gfx_EndScene()
{
    if (m_state->renderer)
        SDL_RenderPresent(m_state->renderer);
}

void HGE::Gfx_Clear(uint32_t color)
{
    State& s = *m_state;
    if (!s.renderer)
        return;
    SDL_Color c = ColorOf(color);
    SDL_SetRenderDrawColor(s.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(s.renderer);
}

void HGE::Gfx_RenderQuad(const hgeQuad* quad)
{
    State& s = *m_state;
    if (!s.renderer || !quad)
        return;
    static const int kIndices[6] = { 0, 1, 2, 0, 2, 3 };
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const hgeVertex& v = quad->v[i];
        vertices[i].position = SDL_FPoint { v.x, v.y };
        vertices[i].color = ColorOf(v.col);
        vertices[i].tex_coord = SDL_FPoint { v.tx, v.ty };
    }
    SDL_BlendMode blend = (quad->blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
    State::Texture* texture = quad->tex ? s.FindTexture(quad->tex) : nullptr;
    if (!texture) {
        SDL_SetRenderDrawBlendMode(s.renderer, blend);
        SDL_RenderGeometry(s.renderer, nullptr, vertices, 4, kIndices, 6);
        return;
    }
    SDL_ScaleMode scaleMode = s.textureFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (texture->scaleMode != scaleMode) {
        // Quads already queued on this texture keep the mode they were drawn with.
        SDL_RenderFlush(s.renderer);
        texture->scaleMode = scaleMode;
        SDL_SetTextureScaleMode(texture->texture, scaleMode);
    }
    SDL_SetTextureBlendMode(texture->texture, blend);
    if (!(quad->blend & BLEND_COLORADD)) {
        SDL_RenderGeometry(s.renderer, texture->texture, vertices, 4, kIndices, 6);
        return;
    }
    // Added colour: the texture under white, then the vertex colour through the texture's alpha, added.
    SDL_Vertex white[4];
    for (int i = 0; i < 4; ++i) {
        white[i] = vertices[i];
        white[i].color.r = white[i].color.g = white[i].color.b = 255;
    }
    SDL_RenderGeometry(s.renderer, texture->texture, white, 4, kIndices, 6);
    if (SDL_Texture* silhouette = s.Silhouette(*texture))
        SDL_RenderGeometry(s.renderer, silhouette, vertices, 4, kIndices, 6);
}

void HGE::Gfx_SetClipping(int x, int y, int width, int height)
{
    State& s = *m_state;
    if (!s.renderer)
        return;
    if (width == 0 || height == 0) {
        SDL_RenderSetClipRect(s.renderer, nullptr);
        return;
    }
    SDL_Rect rect { x, y, width, height };
    SDL_Rect screen { 0, 0, s.screenWidth, s.screenHeight };
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&rect, &screen, &clipped))
        clipped = SDL_Rect { 0, 0, 0, 0 };
    // An empty rectangle would mean "no clipping" to SDL; one pixel outside the screen clips everything away.
    if (clipped.w == 0 || clipped.h == 0)
        clipped = SDL_Rect { -1, -1, 1, 1 };
    SDL_RenderSetClipRect(s.renderer, &clipped);
}

bool HGE::Gfx_ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    State& s = *m_state;
    if (!s.renderer)
        return false;
    if (SDL_GetRendererOutputSize(s.renderer, &width, &height) != 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Read the whole output, whatever clipping or logical scaling is set.
    SDL_Rect clip;
    SDL_RenderGetClipRect(s.renderer, &clip);
    bool clipped = SDL_RenderIsClipEnabled(s.renderer);
    SDL_RenderSetClipRect(s.renderer, nullptr);
    int failed = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    if (clipped)
        SDL_RenderSetClipRect(s.renderer, &clip);
    return failed == 0;
}
