/*
 * Keeps a node's RawSprite in step with its geometry, texture, animation and colours. Setters
 * store the value in the node and pass it on if a sprite exists; BuildSprite and ApplyTexture make
 * the sprite, and ApplySpriteState fills a new one from the stored values. An animated node gets
 * its sprite only once its texture has a handle, so m_sprite may be null. Alpha is pushed down the
 * tree by UpdateColor and stored, while the clip rectangle is worked out on request by walking up
 * through the parents.
 */
#include "media/VisualNode.h"

#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int64_t kVisualNodeMillisecondsPerSecond = 1000;
constexpr float kVisualNodeTinyExtent = 0.01f;

// Corners run clockwise from the top left, so the bottom edge goes from corner 3 to corner 2. For
// 0, 100, 200, 100 at the middle, top is 50, bottom is 150 and the result is 100. Fractions are
// cut off.
uint32_t Bilinear(std::array<uint32_t, 4> corners, float u, float v)
{
    float top = static_cast<float>(corners[0]) + u * (static_cast<float>(corners[1]) - static_cast<float>(corners[0]));
    float bottom
        = static_cast<float>(corners[3]) + u * (static_cast<float>(corners[2]) - static_cast<float>(corners[3]));
    return static_cast<uint32_t>(static_cast<int32_t>(top + v * (bottom - top)));
}

}

VisualNode::VisualNode(const VisualNode& other)
    : TransformNode(other)
    , m_vivid(other.m_vivid)
    , m_bake(other.m_bake)
    , m_smooth(other.m_smooth)
    , m_clipLeft(other.m_clipLeft)
    , m_clipTop(other.m_clipTop)
    , m_clipRight(other.m_clipRight)
    , m_clipBottom(other.m_clipBottom)
    , m_layer(other.m_layer)
    , m_blendMode(other.m_blendMode)
    , m_texture(other.m_texture)
    , m_geometry(other.m_geometry)
    , m_animation(other.m_animation)
    , m_visible(other.m_visible)
    , m_effectiveAlpha(other.m_effectiveAlpha)
{
    // The texture is shared between the copies, but each needs its own sprite, since that holds
    // its colours and current frame.
    if (other.m_sprite)
        m_sprite = MakeCounted<RawSprite>(*other.m_sprite);
    // The copied alpha includes the share of the other node's parent, so it is worked out again
    // from this node's place in the tree.
    UpdateColor();
}

bool VisualNode::Attach(const IntrusivePtr<HierarchyNode>& child)
{
    if (!TransformNode::Attach(child))
        return false;
    // The child's alpha now depends on this node's.
    if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
        visual->UpdateColor();
    return true;
}

bool VisualNode::Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister)
{
    if (!TransformNode::Detach(child, unregister))
        return false;
    if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
        visual->UpdateColor();
    return true;
}

void VisualNode::DetachAll()
{
    // Taken before detaching, as the children must still be found afterwards to get back their own
    // full alpha.
    std::vector<IntrusivePtr<HierarchyNode>> children = ChildrenSnapshot();
    TransformNode::DetachAll();
    for (const IntrusivePtr<HierarchyNode>& child : children) {
        if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
            visual->UpdateColor();
    }
}

void VisualNode::Update()
{
    if (m_animation.enabled && m_animation.playing) {
        int64_t now = Now();
        // At least 1 even when the last frame lies before the first, so the remainders below never
        // divide by zero.
        int64_t frames = std::max<int64_t>(int64_t { m_animation.lastFrame } - m_animation.firstFrame + 1, 1);
        if (m_animation.currentFrame == -1)
            m_animation.currentFrame = m_animation.firstFrame + static_cast<int32_t>(std::rand() % frames);
        if (GetLastUpdate() != 0 && m_animation.framesPerSecond > 0) {
            // Whole milliseconds: 30 frames a second gives 33. Rates above 1000 would give 0 and
            // are held at 1.
            int64_t frameTime = std::max<int64_t>(kVisualNodeMillisecondsPerSecond / m_animation.framesPerSecond, 1);
            int64_t elapsed = now - GetLastUpdate();
            // Less than one frame has passed: this leaves before the base update, with the frame
            // unchanged.
            if (elapsed < frameTime)
                return;
            // A long gap skips frames: 100 ms at 33 ms a frame is 3 steps.
            int64_t steps = elapsed / frameTime;
            int64_t offset = m_animation.currentFrame - m_animation.firstFrame;
            offset += m_animation.forward ? steps : -steps;
            // A single frame has nothing to bounce between.
            if (m_animation.pingPong && frames == 1)
                offset = 0;
            // Folds the offset back at either end, turning round each time; a long gap may need
            // several turns. With 4 frames, going forward from 2 by 3 steps gives 5, folded to 2 *
            // 3 - 5 = 1, the same as walking 3, 2, 1. With a single frame folding would only flip
            // the sign and might never end, hence the test for more than one.
            while (m_animation.pingPong && frames > 1) {
                if (m_animation.forward) {
                    if (offset < frames - 1)
                        break;
                    offset = 2 * (frames - 1) - offset;
                } else {
                    if (offset >= 0)
                        break;
                    offset = -offset;
                }
                m_animation.forward = !m_animation.forward;
                // Without looping it turns once; with pingPong cleared, the code below then holds
                // it at the end it is heading for.
                if (!m_animation.looped) {
                    m_animation.pingPong = false;
                    break;
                }
            }
            if (m_animation.forward) {
                if (offset >= frames)
                    offset = m_animation.looped ? offset % frames : frames - 1;
            } else if (offset < 0) {
                // The remainder of a negative number is negative or zero in C++, so frames is
                // added: with 4 frames, -1 becomes 3.
                offset = m_animation.looped ? (offset % frames + frames) % frames : 0;
            }
            m_animation.currentFrame = m_animation.firstFrame + static_cast<int32_t>(offset);
        }
        if (m_sprite)
            m_sprite->SetFrame(m_animation.currentFrame);
    }
    TransformNode::Update();
}

IntrusivePtr<HierarchyNode> VisualNode::Clone(bool) const
{
    auto copy = MakeCounted<VisualNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}

void VisualNode::SetGeometry(const SpriteGeometry& geometry)
{
    if (m_sprite) {
        // This refers to the live geometry, so the full assignment has to wait until all the
        // comparisons are done.
        const SpriteGeometry& old = m_geometry;
        if (geometry.textureX != old.textureX || geometry.textureY != old.textureY || geometry.width != old.width
            || geometry.height != old.height)
            m_sprite->SetTextureRect(geometry.textureX, geometry.textureY, geometry.width, geometry.height);
        if (geometry.colors != m_geometry.colors) {
            // Stored ahead of the rest because UpdateColor reads the colours from m_geometry.
            m_geometry.colors = geometry.colors;
            UpdateColor();
        }
        if (geometry.anchorX != old.anchorX || geometry.anchorY != old.anchorY)
            m_sprite->SetHotSpot(geometry.anchorX, geometry.anchorY);
        if (geometry.flipHorizontal != old.flipHorizontal || geometry.flipVertical != old.flipVertical)
            m_sprite->SetFlip(geometry.flipHorizontal, geometry.flipVertical);
        m_geometry = geometry;
    } else {
        bool changed
            = geometry.colorAppliesToChild != m_geometry.colorAppliesToChild || geometry.colors != m_geometry.colors;
        m_geometry = geometry;
        // Must come before BuildSprite, which copies the effective alpha into the new sprite.
        if (changed)
            UpdateColor();
        BuildSprite();
    }
    // Guards the division: for a zero or tiny size the old size scale stays. A texture width of 64
    // shown at 128 gives a scale of 2.
    if (geometry.width >= 0.0001f && geometry.height >= 0.0001f)
        SetSizeScale(Vector2(geometry.displayWidth / geometry.width, geometry.displayHeight / geometry.height));
}

void VisualNode::SetAnimation(const SpriteAnimation& animation)
{
    SpriteAnimation bounded = animation;
    bounded.BoundFrames();
    // Plain and animated sprites are made in different places, so switching between them drops the
    // old sprite and builds anew. The new animation is stored in between, as BuildSprite reads it.
    if (bounded.enabled != m_animation.enabled) {
        ReleaseSprite();
        m_animation = bounded;
        BuildSprite();
    } else {
        m_animation = bounded;
    }
    m_animation.currentFrame
        = std::max(std::min(m_animation.currentFrame, m_animation.lastFrame), m_animation.firstFrame);
    if (m_animation.enabled && m_sprite) {
        // Frames are counted from the start of the texture, not from firstFrame: playing 4 to 7
        // needs a count of 8.
        m_sprite->SetFrameCount(m_animation.lastFrame + 1);
        m_sprite->SetFrame(m_animation.currentFrame);
    }
}

void VisualNode::SetTexture(const IntrusivePtr<TextureData>& texture, bool force)
{
    if (!force) {
        if (texture == m_texture)
            return;
        // Compares what the two name, so a new object for the same file changes nothing. With
        // force both tests are passed over and the handle is fetched again.
        if (texture && m_texture && *texture == *m_texture)
            return;
    }
    // The texture is part of the drawing order key, as the layer is in SetLayer.
    Refresh(false);
    m_texture = texture;
    if (!m_sprite)
        return;
    if (!m_texture || m_texture->IsEmpty())
        m_sprite->SetTexture(0);
    else
        ApplyTexture();
}

std::string VisualNode::GetTextureName() const
{
    return m_texture ? m_texture->GetName() : std::string();
}

void VisualNode::SetLayer(int32_t layer, bool recursive)
{
    if (recursive) {
        // The walk goes on even where a node already has this layer, so descendants with another
        // one are reached.
        for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
            if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
                visual->SetLayer(layer, true);
        }
    }
    Refresh(false);
    m_layer = layer;
}

void VisualNode::SetBlendMode(int32_t mode, bool recursive)
{
    if (mode == m_blendMode)
        return;
    if (recursive) {
        for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
            if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
                visual->SetBlendMode(mode, true);
        }
    }
    m_blendMode = mode;
    if (m_sprite)
        m_sprite->SetBlendMode(mode);
}

void VisualNode::SetColor(uint32_t color)
{
    m_geometry.SetColor(color);
    UpdateColor();
}

void VisualNode::SetAlpha(uint8_t alpha)
{
    if (alpha == GetAlpha())
        return;
    // Each corner keeps its own red, green and blue; only the top byte is replaced.
    for (uint32_t& color : m_geometry.colors)
        color = (static_cast<uint32_t>(alpha) << 24) | (color & 0x00FFFFFF);
    UpdateColor();
}

// Multiplies each corner's alpha by the parent's effective alpha at the same corner, so
// transparency builds up down the tree while red, green and blue are not inherited. With 128 on
// both, 128 * 128 / 255 gives 64.
void VisualNode::UpdateColor()
{
    std::array<uint8_t, 4> parentAlpha { 255, 255, 255, 255 };
    // A root, or the child of a node that does not pass its colour on, starts from full alpha.
    if (const VisualNode* parent = NodeCast<VisualNode>(GetParent()); parent && parent->m_geometry.colorAppliesToChild)
        parentAlpha = parent->m_effectiveAlpha;
    for (int i = 0; i < 4; ++i) {
        uint32_t color = m_geometry.colors[i];
        m_effectiveAlpha[i] = static_cast<uint8_t>(parentAlpha[i] * (color >> 24) / 255);
        if (m_sprite)
            m_sprite->SetColor((static_cast<uint32_t>(m_effectiveAlpha[i]) << 24) | (color & 0x00FFFFFF), i);
    }
    // While placement is deferred the children keep their old alpha, as they do their world
    // transform.
    if (!HasChildren() || IsPlacementDeferred())
        return;
    for (const IntrusivePtr<HierarchyNode>& child : GetChildren()->Nodes()) {
        if (VisualNode* visual = NodeCast<VisualNode>(child.Get()))
            visual->UpdateColor();
    }
}

void VisualNode::PlaceSubtree()
{
    TransformNode::PlaceSubtree();
    UpdateColor();
}

// The colour at a point of the quad, u and v running from 0 to 1 across and down. Red, green and
// blue come from the node's own corners, alpha from the effective values, so the parents'
// transparency is included.
uint32_t VisualNode::ColorAt(float u, float v) const
{
    u = std::clamp(u, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const auto& c = m_geometry.colors;
    uint32_t rgb = 0;
    if (c[0] == c[1] && c[0] == c[2] && c[0] == c[3]) {
        rgb = c[0] & 0x00FFFFFF;
    } else {
        // Each channel is blended by itself; blending the packed numbers would let one channel
        // spill into the next.
        for (int shift : { 0, 8, 16 }) {
            std::array<uint32_t, 4> channel {};
            for (int i = 0; i < 4; ++i)
                channel[i] = (c[i] >> shift) & 0xFF;
            rgb |= (Bilinear(channel, u, v) & 0xFF) << shift;
        }
    }
    const auto& a = m_effectiveAlpha;
    uint32_t alpha = a[0];
    if (!(a[0] == a[1] && a[0] == a[2] && a[0] == a[3]))
        alpha = Bilinear({ a[0], a[1], a[2], a[3] }, u, v) & 0xFF;
    return (alpha << 24) | rgb;
}

void VisualNode::SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_clipLeft = left;
    m_clipTop = top;
    m_clipRight = right;
    m_clipBottom = bottom;
}

// The rectangle is relative to the node's world position, in world pixels. Zero width or height
// without the empty flag means no clipping; with the flag it means that nothing is left to show.
// The parent's rectangle already includes those above it, so one intersection per level is enough.
VisualNode::ClipRect VisualNode::GetClipRect() const
{
    // Opposite edges may have been given in either order.
    ClipRect own { std::min(m_clipLeft, m_clipRight), std::min(m_clipTop, m_clipBottom),
        std::max(m_clipLeft, m_clipRight), std::max(m_clipTop, m_clipBottom), false };
    bool hasOwn = own.left != own.right && own.top != own.bottom;
    if (hasOwn) {
        // The stored rectangle is in the node's own units, so its world scale is applied.
        const Vector2& scale = GetWorldScale();
        int32_t left = SaturatingInt(static_cast<float>(own.left) * scale.x);
        int32_t right = SaturatingInt(static_cast<float>(own.right) * scale.x);
        int32_t top = SaturatingInt(static_cast<float>(own.top) * scale.y);
        int32_t bottom = SaturatingInt(static_cast<float>(own.bottom) * scale.y);
        // A mirrored node keeps its rectangle the right way round.
        own = ClipRect { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom),
            false };
    }
    const VisualNode* parent = NodeCast<VisualNode>(GetParent());
    if (!parent)
        return own;
    ClipRect outer = parent->GetClipRect();
    // Must be tested before the size, since an empty result also has no width or height and would
    // pass for no clipping.
    if (outer.empty)
        return outer;
    if (outer.Width() <= 0 || outer.Height() <= 0)
        return own;
    // Rounds to the nearest pixel the step from the parent's position to this node's. With the
    // parent at 100 and the node at 130, the parent's 0 to 50 becomes -30 to 20 here.
    int32_t dx = SaturatingInt(std::floor(GetWorldPosition().x - parent->GetWorldPosition().x + 0.5f));
    int32_t dy = SaturatingInt(std::floor(GetWorldPosition().y - parent->GetWorldPosition().y + 0.5f));
    ClipRect shifted { outer.left - dx, outer.top - dy, outer.right - dx, outer.bottom - dy, false };
    if (!hasOwn)
        return shifted;
    ClipRect result = own;
    // These four steps stretch a rectangle lying wholly outside, so that the intersection shrinks
    // to nothing at an edge instead of turning inside out. For 0 to 10 against 20 to 40, right
    // becomes 20, then left becomes 20 too: width 0, marked empty.
    if (shifted.left > result.right)
        result.right = shifted.left;
    if (shifted.top > result.bottom)
        result.bottom = shifted.top;
    if (shifted.right < result.left)
        result.left = shifted.right;
    if (shifted.bottom < result.top)
        result.top = shifted.bottom;
    result.left = std::max(result.left, shifted.left);
    result.top = std::max(result.top, shifted.top);
    result.right = std::min(result.right, shifted.right);
    result.bottom = std::min(result.bottom, shifted.bottom);
    result.empty = result.Width() <= 0 || result.Height() <= 0;
    return result;
}

bool VisualNode::HasTinyGeometry() const
{
    // Either side being this small is enough, as the quad then has next to no area; negative sizes
    // count as well.
    return m_geometry.width < kVisualNodeTinyExtent || m_geometry.height < kVisualNodeTinyExtent;
}

void VisualNode::BuildSprite()
{
    // A plain sprite is made even without a texture, with handle 0. An animated one is left to
    // ApplyTexture, which needs the texture.
    if (!m_animation.enabled)
        m_sprite
            = MakeCounted<RawSprite>(0, m_geometry.textureX, m_geometry.textureY, m_geometry.width, m_geometry.height);
    if (m_texture && !m_texture->IsEmpty())
        ApplyTexture();
    // Still null for an animated node whose texture is missing.
    if (m_sprite)
        ApplySpriteState();
}

// Gives a new sprite the node's look, with the same mix of effective alpha and own colour as
// UpdateColor. The caller makes sure that m_sprite is set.
void VisualNode::ApplySpriteState()
{
    for (int i = 0; i < 4; ++i)
        m_sprite->SetColor((static_cast<uint32_t>(m_effectiveAlpha[i]) << 24) | (m_geometry.colors[i] & 0x00FFFFFF), i);
    m_sprite->SetBlendMode(m_blendMode);
    m_sprite->SetHotSpot(m_geometry.anchorX, m_geometry.anchorY);
    m_sprite->SetFlip(m_geometry.flipHorizontal, m_geometry.flipVertical);
}

void VisualNode::ApplyTexture()
{
    HTEXTURE handle = m_texture ? m_texture->GetHandle() : 0;
    // A failed load changes nothing: the sprite, if there is one, keeps the texture it had.
    if (!handle) {
        LogLine(LogLevelError) << "Texture not found: " << GetTextureName();
        return;
    }
    if (!m_animation.enabled) {
        if (m_sprite)
            m_sprite->SetTexture(handle);
        return;
    }
    HGE* hge = hgeCreate(HGE_VERSION);
    // True asks HGE for the size of the image itself, not that of the texture in memory, which may
    // be larger.
    int textureWidth = hge->Texture_GetWidth(handle, true);
    int textureHeight = hge->Texture_GetHeight(handle, true);
    hge->Release();
    if (static_cast<float>(textureWidth) < m_geometry.width || static_cast<float>(textureHeight) < m_geometry.height)
        LogLine(LogLevelError) << "Animated sprite is bigger than texture";
    int32_t frameWidth = SaturatingInt(m_geometry.width);
    int32_t frameHeight = SaturatingInt(m_geometry.height);
    // Whole rows times whole columns: a 256 x 128 texture with 64 x 64 frames fits 2 * 4 = 8. The
    // test keeps a zero frame size from being a divisor, and too few frames only give a warning.
    int64_t fit = frameWidth > 0 && frameHeight > 0
        ? int64_t { textureHeight / frameHeight } * (textureWidth / frameWidth) : 0;
    if (fit < int64_t { m_animation.lastFrame } + 1)
        LogLine(LogLevelWarning) << "Trying to set animation with " << (int64_t { m_animation.lastFrame } + 1)
                                 << " frames while only " << fit << " frames will fit in texture";
    m_sprite
        = MakeCounted<RawSprite>(handle, m_geometry.textureX, m_geometry.textureY, m_geometry.width, m_geometry.height);
    m_sprite->SetFrameCount(m_animation.lastFrame + 1);
    // The sprite was replaced, so its colours, blend mode, anchor and flips have to be set again.
    ApplySpriteState();
    m_sprite->SetFrame(m_animation.currentFrame);
}

// Adds visibility, layer and texture to the depth from the base. The texture goes in by address,
// so equal paths in separate objects give different values.
DrawOrderKey VisualNode::MakeDrawOrderKey() const
{
    DrawOrderKey key = TransformNode::MakeDrawOrderKey();
    key.hidden = !m_visible;
    key.layer = m_layer;
    key.texture = m_texture.Get();
    // The key holds a non-const pointer while this method is const.
    key.visual = const_cast<VisualNode*>(this);
    return key;
}
