#include "platform/HGEState.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many texture repeats a quad is drawn with its coordinates clamped instead.
constexpr double kMaxTiles = 4096;

SDL_Color ColorOf(uint32_t argb)
{
    return SDL_Color { static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
        static_cast<uint8_t>(argb >> 24) };
}

constexpr int kValues = 8;

// A vertex with its colour in floats, so that a cut through a polygon can blend it.
struct Corner {
    float values[kValues]; // x, y, u, v, r, g, b, a
};

constexpr int kX = 0;
constexpr int kY = 1;
constexpr int kU = 2;
constexpr int kV = 3;
constexpr int kColor = 4;
// The two triangles of a quad.
constexpr int kQuadIndices[6] = { 0, 1, 2, 0, 2, 3 };

Corner CornerOf(const SDL_Vertex& vertex)
{
    return Corner { { vertex.position.x, vertex.position.y, vertex.tex_coord.x, vertex.tex_coord.y,
        static_cast<float>(vertex.color.r), static_cast<float>(vertex.color.g), static_cast<float>(vertex.color.b),
        static_cast<float>(vertex.color.a) } };
}

uint8_t ColorByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

// The corner in one repeat of the texture, whose corner is (column, row).
SDL_Vertex VertexOf(const Corner& corner, float column, float row)
{
    const float* c = corner.values;
    SDL_Vertex vertex;
    vertex.position = SDL_FPoint { c[kX], c[kY] };
    vertex.tex_coord = SDL_FPoint { std::clamp(c[kU] - column, 0.0f, 1.0f), std::clamp(c[kV] - row, 0.0f, 1.0f) };
    vertex.color = SDL_Color { ColorByte(c[kColor]), ColorByte(c[kColor + 1]), ColorByte(c[kColor + 2]),
        ColorByte(c[kColor + 3]) };
    return vertex;
}

// The part of a convex polygon on the side of the line coordinate[axis] = limit that keeps (sign +1: above).
std::vector<Corner> Cut(const std::vector<Corner>& polygon, int axis, float limit, float sign)
{
    std::vector<Corner> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Corner& from = polygon[i];
        const Corner& to = polygon[(i + 1) % polygon.size()];
        float fromSide = sign * (from.values[axis] - limit);
        float toSide = sign * (to.values[axis] - limit);
        if (fromSide >= 0)
            kept.push_back(from);
        if ((fromSide < 0) == (toSide < 0))
            continue;
        float t = fromSide / (fromSide - toSide);
        Corner crossing;
        for (int k = 0; k < kValues; ++k)
            crossing.values[k] = from.values[k] + t * (to.values[k] - from.values[k]);
        crossing.values[axis] = limit;
        kept.push_back(crossing);
    }
    return kept;
}

bool IsFinite(const SDL_Vertex& vertex)
{
    return std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y) && std::isfinite(vertex.tex_coord.x)
        && std::isfinite(vertex.tex_coord.y);
}

bool WithinTexture(const SDL_Vertex& vertex)
{
    const SDL_FPoint& t = vertex.tex_coord;
    return t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1;
}

bool IsParallelogram(const SDL_Vertex (&quad)[4])
{
    Corner c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = CornerOf(quad[i]);
    for (int k = 0; k < kValues; ++k) {
        if (c[0].values[k] + c[2].values[k] != c[1].values[k] + c[3].values[k])
            return false;
    }
    return true;
}

// Farther than a screen's width or height off the screen.
bool ReachesFarPast(const SDL_Vertex (&quad)[4], const SDL_Rect& screen)
{
    return std::any_of(quad, quad + 4, [&screen](const SDL_Vertex& vertex) {
        const SDL_FPoint& p = vertex.position;
        return p.x < static_cast<float>(screen.x - screen.w) || p.y < static_cast<float>(screen.y - screen.h)
            || p.x > static_cast<float>(screen.x + 2 * screen.w) || p.y > static_cast<float>(screen.y + 2 * screen.h);
    });
}

// The part of a convex polygon on the screen.
std::vector<Corner> CutToScreen(const std::vector<Corner>& polygon, const SDL_Rect& screen)
{
    const auto left = static_cast<float>(screen.x);
    const auto top = static_cast<float>(screen.y);
    std::vector<Corner> cut = Cut(Cut(polygon, kX, left, 1), kX, left + static_cast<float>(screen.w), -1);
    return Cut(Cut(cut, kY, top, 1), kY, top + static_cast<float>(screen.h), -1);
}

// Draws one polygon on its own: the software renderer takes two triangles in a row for a rectangle.
void DrawTile(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<Corner>& tile, float column, float row)
{
    if (tile.size() < 3)
        return;
    auto count = static_cast<int>(tile.size());
    // From the top-left corner on, as a quad's vertices are.
    int top = 0;
    for (int k = 1; k < count; ++k) {
        const float* a = tile[static_cast<size_t>(k)].values;
        const float* b = tile[static_cast<size_t>(top)].values;
        if (a[kY] < b[kY] || (a[kY] == b[kY] && a[kX] < b[kX]))
            top = k;
    }
    std::vector<SDL_Vertex> vertices;
    for (int k = 0; k < count; ++k)
        vertices.push_back(VertexOf(tile[static_cast<size_t>((top + k) % count)], column, row));
    std::vector<int> indices;
    for (int k = 1; k + 1 < count; ++k)
        indices.insert(indices.end(), { 0, k, k + 1 });
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
        static_cast<int>(indices.size()));
}

// A quad whose texture coordinates go beyond 0 ... 1, cut at each repeat of the texture so that it wraps;
// beyond kMaxTiles repeats it is drawn with its coordinates clamped. A quad reaching far past the screen is cut to
// it first, as the plain path does.
void DrawRepeated(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex (&quad)[4], const SDL_Rect& screen)
{
    if (!std::all_of(quad, quad + 4, IsFinite))
        return;
    std::vector<std::vector<Corner>> pieces;
    // A parallelogram maps its texture the same on both triangles and is cut whole.
    if (IsParallelogram(quad)) {
        pieces.push_back({ CornerOf(quad[0]), CornerOf(quad[1]), CornerOf(quad[2]), CornerOf(quad[3]) });
    } else {
        for (int triangle = 0; triangle < 2; ++triangle) {
            pieces.emplace_back();
            for (int k = 0; k < 3; ++k)
                pieces.back().push_back(CornerOf(quad[kQuadIndices[triangle * 3 + k]]));
        }
    }
    if (ReachesFarPast(quad, screen)) {
        for (std::vector<Corner>& piece : pieces)
            piece = CutToScreen(piece, screen);
        std::erase_if(pieces, [](const std::vector<Corner>& piece) { return piece.size() < 3; });
        if (pieces.empty())
            return;
    }
    float low[2] = { pieces[0][0].values[kU], pieces[0][0].values[kV] };
    float high[2] = { low[0], low[1] };
    for (const std::vector<Corner>& piece : pieces) {
        for (const Corner& corner : piece) {
            for (int axis = 0; axis < 2; ++axis) {
                low[axis] = std::min(low[axis], corner.values[kU + axis]);
                high[axis] = std::max(high[axis], corner.values[kU + axis]);
            }
        }
    }
    double first[2];
    double last[2];
    for (int axis = 0; axis < 2; ++axis) {
        first[axis] = std::floor(static_cast<double>(low[axis]));
        last[axis] = std::max(first[axis], std::ceil(static_cast<double>(high[axis])) - 1);
    }
    if ((last[0] - first[0] + 1) * (last[1] - first[1] + 1) > kMaxTiles) {
        for (const std::vector<Corner>& piece : pieces)
            DrawTile(renderer, texture, piece, 0, 0);
        return;
    }
    for (const std::vector<Corner>& piece : pieces) {
        for (double column = first[0]; column <= last[0]; ++column) {
            for (double row = first[1]; row <= last[1]; ++row) {
                auto u = static_cast<float>(column);
                auto v = static_cast<float>(row);
                std::vector<Corner> tile = Cut(Cut(piece, kU, u, 1), kU, u + 1, -1);
                DrawTile(renderer, texture, Cut(Cut(tile, kV, v, 1), kV, v + 1, -1), u, v);
            }
        }
    }
}

// Corners from the top-left clockwise on an upright rectangle, all of one colour.
bool IsPlainRectangle(const SDL_Vertex (&quad)[4])
{
    const SDL_FPoint& low = quad[0].position;
    const SDL_FPoint& high = quad[2].position;
    auto sameColor = [&](const SDL_Vertex& vertex) {
        const SDL_Color& a = vertex.color;
        const SDL_Color& b = quad[0].color;
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    return std::all_of(quad, quad + 4, IsFinite) && std::all_of(quad, quad + 4, sameColor) && low.x < high.x
        && low.y < high.y && quad[1].position.x == high.x && quad[1].position.y == low.y
        && quad[3].position.x == low.x && quad[3].position.y == high.y;
}

// The quad's two triangles cut to the screen: on a triangle that reaches far past the screen the software renderer
// reads texels from outside the texture.
void DrawOnScreen(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex (&quad)[4], const SDL_Rect& screen)
{
    if (!std::all_of(quad, quad + 4, IsFinite))
        return;
    for (int triangle = 0; triangle < 2; ++triangle) {
        std::vector<Corner> piece;
        for (int k = 0; k < 3; ++k)
            piece.push_back(CornerOf(quad[kQuadIndices[triangle * 3 + k]]));
        piece = CutToScreen(piece, screen);
        // One triangle a call: the renderer would take two in a row that make a rectangle for a copy of whole texels.
        for (size_t k = 1; k + 1 < piece.size(); ++k) {
            const SDL_Vertex vertices[3] = { VertexOf(piece[0], 0, 0), VertexOf(piece[k], 0, 0),
                VertexOf(piece[k + 1], 0, 0) };
            SDL_RenderGeometry(renderer, texture, vertices, 3, nullptr, 0);
        }
    }
}

// The quad's two triangles; where its texture coordinates leave 0 ... 1 the texture repeats.
void DrawQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex (&quad)[4], const SDL_Rect& screen)
{
    if (!texture || std::all_of(quad, quad + 4, WithinTexture)) {
        if (texture && ReachesFarPast(quad, screen)) {
            DrawOnScreen(renderer, texture, quad, screen);
            return;
        }
        SDL_RenderGeometry(renderer, texture, quad, 4, kQuadIndices, 6);
        return;
    }
    DrawRepeated(renderer, texture, quad, screen);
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
    // A scene starts on the whole screen, whatever clipping the last one ended with.
    SDL_RenderSetClipRect(s.renderer, nullptr);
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

void HGE::Gfx_RecordQuads(std::vector<hgeQuad>* into)
{
    m_state->recordedQuads = into;
}

void HGE::Gfx_RenderQuad(const hgeQuad* quad)
{
    State& s = *m_state;
    if (!s.renderer || !quad)
        return;
    if (s.recordedQuads)
        s.recordedQuads->push_back(*quad);
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const hgeVertex& v = quad->v[i];
        vertices[i].position = SDL_FPoint { v.x, v.y };
        vertices[i].color = ColorOf(v.col);
        vertices[i].tex_coord = SDL_FPoint { v.tx, v.ty };
    }
    // Both blend modes weigh the source by its alpha: a quad with no alpha at its corners changes no pixel.
    if (std::all_of(vertices, vertices + 4, [](const SDL_Vertex& v) { return v.color.a == 0; }))
        return;
    SDL_BlendMode blend = (quad->blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
    const SDL_Rect screen { 0, 0, s.screenWidth, s.screenHeight };
    State::Texture* texture = quad->tex ? s.FindTexture(quad->tex) : nullptr;
    // Blending an opaque source changes each pixel to the source; copying it is much cheaper.
    bool opaqueVertices = std::all_of(vertices, vertices + 4, [](const SDL_Vertex& v) { return v.color.a == 255; });
    bool opaqueSource = opaqueVertices && !(quad->blend & BLEND_COLORADD) && (!texture || s.IsOpaque(*texture));
    if (blend == SDL_BLENDMODE_BLEND && opaqueSource)
        blend = SDL_BLENDMODE_NONE;
    if (!texture) {
        // The renderer blends an untextured triangle pair in every mode; a rectangle of one colour is filled
        // instead, with the same pixels, and an opaque one is copied.
        if (blend != SDL_BLENDMODE_ADD && IsPlainRectangle(vertices)) {
            const SDL_Color& c = vertices[0].color;
            const SDL_FPoint& low = vertices[0].position;
            const SDL_FPoint& high = vertices[2].position;
            SDL_FRect rect { low.x, low.y, high.x - low.x, high.y - low.y };
            SDL_SetRenderDrawBlendMode(s.renderer, blend);
            SDL_SetRenderDrawColor(s.renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(s.renderer, &rect);
            return;
        }
        SDL_SetRenderDrawBlendMode(s.renderer, blend);
        DrawQuad(s.renderer, nullptr, vertices, screen);
        return;
    }
    SDL_Texture* drawable = s.Drawable(*texture);
    if (!drawable)
        return;
    SDL_ScaleMode scaleMode = s.textureFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (texture->scaleMode != scaleMode) {
        // Quads already queued on this texture keep the mode they were drawn with.
        SDL_RenderFlush(s.renderer);
        texture->scaleMode = scaleMode;
        SDL_SetTextureScaleMode(drawable, scaleMode);
    }
    SDL_SetTextureBlendMode(drawable, blend);
    if (!(quad->blend & BLEND_COLORADD)) {
        DrawQuad(s.renderer, drawable, vertices, screen);
        return;
    }
    // Added colour: the texture under white, then the vertex colour through the texture's alpha, added.
    SDL_Vertex white[4];
    for (int i = 0; i < 4; ++i) {
        white[i] = vertices[i];
        white[i].color.r = white[i].color.g = white[i].color.b = 255;
    }
    DrawQuad(s.renderer, drawable, white, screen);
    if (SDL_Texture* silhouette = s.Silhouette(*texture))
        DrawQuad(s.renderer, silhouette, vertices, screen);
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
