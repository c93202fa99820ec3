/*
 * Declares the drawing state of a scene node: quad geometry, texture, layer, blend mode, clip
 * edges, animation and the sprite built for it. Plain setters such as SetVivid and SetSmooth just
 * store a flag, while the setters defined elsewhere take on larger changes, some down the subtree.
 * The sprite is held by counted pointer and can be dropped without touching the geometry or the
 * texture reference.
 */
#pragma once

#include "media/RawSprite.h"
#include "media/SpriteGeometry.h"
#include "media/TextureData.h"
#include "media/TransformNode.h"

#include <array>
#include <cstdint>
#include <string>

// A node with one textured quad: colours, layer, blend mode, clipping and a frame animation.
class VisualNode : public TransformNode {
public:
    // Whole pixels relative to the node's screen position.
    struct ClipRect {
        int32_t left { 0 };
        int32_t top { 0 };
        int32_t right { 0 };
        int32_t bottom { 0 };
        // Wholly outside an ancestor's rectangle: nothing of the node shows.
        bool empty { false };

        // Right and bottom are exclusive: left 10 and right 30 give 20. A zero size does not set
        // the empty flag, which is kept separately.
        int32_t Width() const { return right - left; }
        int32_t Height() const { return bottom - top; }
    };

    VisualNode() = default;
    // In a copy constructor written out by hand, a field it does not name starts from its default,
    // so a new field needs a look there.
    VisualNode(const VisualNode& other);

    bool Attach(const IntrusivePtr<HierarchyNode>& child) override;
    bool Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister) override;
    void DetachAll() override;
    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;

    // A reference to the node's own copy: it shows later changes and must not outlive the node.
    const SpriteGeometry& GetGeometry() const { return m_geometry; }
    void SetGeometry(const SpriteGeometry& geometry);
    const SpriteAnimation& GetAnimation() const { return m_animation; }
    void SetAnimation(const SpriteAnimation& animation);

    IntrusivePtr<TextureData> GetTexture() const { return m_texture; }
    void SetTexture(const IntrusivePtr<TextureData>& texture, bool force);
    std::string GetTextureName() const;

    int32_t GetLayer() const { return m_layer; }
    void SetLayer(int32_t layer, bool recursive);
    int32_t GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int32_t mode, bool recursive);

    void SetColor(uint32_t color);
    void SetAlpha(uint8_t alpha);
    // The node's own alpha, from the top byte of the first corner only: 0x80FFFFFF gives 128,
    // whatever the other corners hold.
    uint8_t GetAlpha() const { return static_cast<uint8_t>(m_geometry.colors[0] >> 24); }
    // The corner must be 0 to 3; the index is not checked.
    uint8_t GetEffectiveAlpha(int corner) const { return m_effectiveAlpha[corner]; }
    // The corner colours with the alpha inherited from the parent, down the subtree.
    void UpdateColor();
    void PlaceSubtree() override;
    // The colour at (u, v) of the quad, each in [0, 1].
    uint32_t ColorAt(float u, float v) const;

    void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ClipRect GetClipRect() const;

    bool IsVisible() const { return m_visible; }
    bool IsVivid() const { return m_vivid; }
    void SetVivid(bool vivid) { m_vivid = vivid; }
    bool IsSmooth() const { return m_smooth; }
    void SetSmooth(bool smooth) { m_smooth = smooth; }
    bool IsBaked() const { return m_bake; }
    bool HasTinyGeometry() const;

    IntrusivePtr<RawSprite> GetSprite() const { return m_sprite; }
    void BuildSprite();
    void ApplyTexture();
    // Drops this node's reference only; a caller that still holds the pointer from GetSprite keeps
    // the sprite alive.
    void ReleaseSprite() { m_sprite = nullptr; }

    DrawOrderKey MakeDrawOrderKey() const override;

protected:
    void SetVisibleFlag(bool visible) { m_visible = visible; }

private:
    void ApplySpriteState();
    void AdvanceAnimation();

    bool m_vivid { false };
    bool m_bake { true };
    bool m_smooth { true };
    int32_t m_clipLeft { 0 };
    int32_t m_clipTop { 0 };
    int32_t m_clipRight { 0 };
    int32_t m_clipBottom { 0 };
    int32_t m_layer { 0 };
    int32_t m_blendMode { BLEND_DEFAULT };
    IntrusivePtr<TextureData> m_texture;
    SpriteGeometry m_geometry;
    SpriteAnimation m_animation;
    bool m_visible { true };
    // Opaque until computed, and apart from the colours in m_geometry, which GetAlpha reads.
    std::array<uint8_t, 4> m_effectiveAlpha { 255, 255, 255, 255 };
    IntrusivePtr<RawSprite> m_sprite;
};
