#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIEditBox.h"
#include "media/Font.h"
#include "media/SceneNode.h"
#include "media/TextObject.h"

#include <cstdint>
#include <string>
#include <vector>

// One character, inline icon or link of an edit box line, measured with the line's font.
class GUIEditBox::Chunk : public Object {
public:
    enum EKind : int32_t {
        kCharacter = 0,
        kIcon = 1,
        kLink = 2,
    };

    // A character chunk keeps the first character of the text; icons and links keep the whole code.
    Chunk(GUIEditBox* owner, int32_t kind, const std::string& text, uint32_t color, int32_t tab);

    void Measure(const IntrusivePtr<Font>& font);
    // The drawn chunk; null for a chunk that draws nothing.
    IntrusivePtr<SceneNode> CreateNode(const IntrusivePtr<Font>& font) const;
    // Its character, or its code or display text as the edit box writes it back.
    std::string GetText(bool withCodes) const;
    float GetAdvance() const { return boxMax.x - boxMin.x; }
    float GetHeight() const { return boxMax.y - boxMin.y; }
    bool IsInternal() const;

    GUIEditBox* owner;
    uint32_t color;
    int32_t kind;
    char character { 0 };
    Vector2 boxMin;
    Vector2 boxMax;
    int32_t tab;
    // A "#" that came escaped: it never opens a code and is written back with its escape.
    bool escaped { false };
    // The icon name or the link code.
    std::string code;
    // The built icon or the link's object; null for a link without a handler.
    IntrusivePtr<TextObject> element;
};

// One line of an edit box: its chunks, measures and the cached node that draws them. A box that draws packs its
// lines at each redraw: their chunks wait as compact records, which measuring, writing and drawing read as they
// are; a change, or a caller that asks for the chunk objects, makes the chunks again as they were.
class GUIEditBox::Line : public Object {
public:
    using ChunkList = std::vector<IntrusivePtr<Chunk>>;

    explicit Line(GUIEditBox* owner);

    IntrusivePtr<Font> GetFont() const;
    // False for a font number the language does not have.
    bool SetFont(int32_t number);
    bool HasOwnFont() const { return font != nullptr; }
    // The chunks, unpacked first.
    ChunkList& Chunks();
    const ChunkList& Chunks() const;
    int32_t GetChunkCount() const;
    IntrusivePtr<Chunk> GetChunk(int32_t index) const;
    // Keeps the chunks as records of their characters, colours, tabs and escapes, icons and links whole, and lets
    // go of the chunk objects; the measures and the drawn node stay. Without a drawn node, the icons and links keep
    // their text and measures but not their nodes.
    void Pack();
    bool IsPacked() const { return m_packed; }
    // False when the packed line holds no "#{" that could open a code.
    bool MayHoldCode() const;
    void InsertChunk(const IntrusivePtr<Chunk>& chunk, int32_t position);
    void InsertLine(const Line& other, int32_t position);
    void RemoveChunks(int32_t from, int32_t to);
    void Remeasure(bool allChunks);
    // Link chunks of the handler (or of every handler for kAllHandlers) ask for their links afresh.
    void RemeasureLinks(int32_t handlerId);
    bool HasLinks() const;
    // The x where the chunk of that index starts (the end of the line for the chunk count).
    float GetX(int32_t count) const;
    // The column whose boundary lies nearest to the x.
    int32_t GetColumnAt(float x) const { return FindChunk(x, true); }
    // The link chunk whose span holds the x, or null; a packed line stays packed.
    IntrusivePtr<Chunk> GetLinkAt(float x) const;
    // The start (to the left) or the end of the word beside the column.
    int32_t FindWordBoundary(int32_t column, bool left) const;
    void UpdateHeight();
    std::string GetText(int32_t from, int32_t to, bool withCodes) const;
    // The cached node of the whole line, built when the line changed. A line holds one drawn node: the one that it
    // replaces or drops leaves its parent.
    IntrusivePtr<SceneNode> BuildNode();
    // The cached node, built when the line changed or the node does not cover the span: only the chunks in the span
    // (x from, x to) are drawn.
    IntrusivePtr<SceneNode> BuildNode(float from, float to);
    bool HasNodeFor(float from, float to) const;
    void DropNode();

    static constexpr int32_t kAllHandlers = -1;

    float width { 0 };
    int32_t textLength { 0 };
    float height { 0 };
    GUIEditBox* owner;
    IntrusivePtr<Font> font;
    int32_t fontNumber { 0 };
    int32_t flags { 0 };
    IntrusivePtr<SceneNode> cachedNode;

private:
    friend class GUIEditBox;

    void Unpack() const;
    void TakeNodeOff();
    // Calls visit(const Chunk&) for the chunks in order until it returns false; a packed line's characters come as
    // one chunk filled anew for each.
    template<class Visit>
    void Walk(Visit visit) const;
    // With markup, also the icon or link found.
    int32_t FindChunk(float x, bool nearestBoundary, IntrusivePtr<Chunk>* markup = nullptr) const;
    // 1 letters and digits, 0 other characters, -1 icons and links.
    int32_t WordClass(int32_t index) const;

    mutable ChunkList m_chunks;
    // The packed chunks: one byte per character chunk, a mark and a record before a colour change, a tab, an
    // escaped character, an icon or link (in m_packedMarkup, in order) and a NUL character.
    mutable std::string m_packedText;
    mutable ChunkList m_packedMarkup;
    mutable int32_t m_packedCount { 0 };
    mutable bool m_packed { false };
    // In the owner's list of lines that may hold chunks.
    mutable bool m_listed { false };
    // The span the cached node draws.
    float m_nodeFrom { 0 };
    float m_nodeTo { 0 };
};
