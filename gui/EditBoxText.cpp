/*
 * Holds an edit box's text as lines of chunks, a chunk being one character, icon or link, and
 * converts between them and text with codes. Inserted text is filtered, cut to the room left,
 * parsed into new lines, spliced in at the caret, and then has its icon and link codes collapsed
 * into single chunks. A line can be packed into a byte string; measuring, text output and drawing
 * walk both forms, while Chunks() unpacks the line for edits. After an edit the line has to be
 * remeasured, which renews its width, length and height and drops its drawn node.
 */
#include "gui/EditBoxText.h"

#include "core/util/xml/TextHelpers.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextMarkup.h"
#include "gui/TextRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// At least this many characters follow the "#" of a code.
constexpr size_t kMinCodeTail = 3;
constexpr char kInternalMark = '_';
// A packed line: its characters, with a mark and a record before a colour, a tab, an escape, an icon or link and a
// NUL character.
constexpr char kPackMark = '\0';
// Colour and tab records carry four raw bytes after the letter, the others none. "ab" in one
// colour packs to a mark, 'c', four colour bytes, 'a' and 'b', eight bytes in total.
constexpr char kPackColor = 'c';
constexpr char kPackTab = 't';
constexpr char kPackEscaped = 'e';
constexpr char kPackMarkup = 'm';
constexpr char kPackNul = '0';
// A text of more lines than this is packed line by line as it is parsed, in a box that packs its lines.
constexpr size_t kPackWhileParsing = 64;
// The span of a whole line's node.
constexpr float kWholeSpan = 1.0e9f;

// With high below low the result is low, where std::clamp would be undefined: in an empty box
// SetLineFlags passes 0 and -1 and gets 0.
int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return std::max(low, std::min(value, high));
}

std::string ColorCode(uint32_t color)
{
    char text[16];
    std::snprintf(text, sizeof(text), "#{!0x%X}", color);
    return text;
}

std::string TabCode(int32_t tab)
{
    return "#{^" + std::to_string(tab) + "}";
}

void PackNumber(std::string& packed, char record, uint32_t value)
{
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    packed += kPackMark;
    packed += record;
    packed.append(bytes, sizeof(bytes));
}

uint32_t UnpackNumber(const std::string& packed, size_t& at)
{
    uint32_t value = 0;
    if (at + sizeof(value) <= packed.size())
        std::memcpy(&value, packed.data() + at, sizeof(value));
    at += sizeof(value);
    return value;
}

// What a line out of view keeps of an icon or link: the object without its drawn node.
IntrusivePtr<TextObject> WithoutNode(const IntrusivePtr<TextObject>& element)
{
    if (!element || !element->node)
        return element;
    auto kept = MakeCounted<TextObject>(*element);
    kept->node = nullptr;
    return kept;
}

float WidthRatio(const SpriteGeometry& g)
{
    return g.width != 0 ? g.displayWidth / g.width : 1.0f;
}

// Where a chunk's node sits from the start of its chunk at the top of the line.
Vector2 NodeOffset(const GUIEditBox::Chunk& chunk, const SceneNode& node, const Font& font)
{
    // The anchor is given in the sprite's own units and is scaled to the drawn size: an anchor of
    // 4 in a sprite 16 wide, drawn 8 wide, moves the node by 2. A link is placed by its box's left
    // edge, so a boxMin.x of -3 moves it right by 3. Icons and links sit at half the line height.
    const SpriteGeometry& g = node.GetGeometry();
    if (chunk.kind == GUIEditBox::Chunk::kLink)
        return Vector2(-chunk.boxMin.x, font.lineHeight / 2);
    if (chunk.kind == GUIEditBox::Chunk::kIcon)
        return Vector2(g.anchorX * WidthRatio(g), font.lineHeight / 2);
    return Vector2(g.anchorX * WidthRatio(g), g.anchorY);
}

}

GUIEditBox::Chunk::Chunk(GUIEditBox* newOwner, int32_t newKind, const std::string& text, uint32_t newColor,
    int32_t newTab)
    : owner(newOwner)
    , color(newColor)
    , kind(newKind)
    , tab(newTab)
{
    if (kind == kCharacter)
        character = text.empty() ? '\0' : text.front();
    else
        code = text;
}

bool GUIEditBox::Chunk::IsInternal() const
{
    if (kind == kIcon)
        return !code.empty() && code.front() == kInternalMark;
    return kind == kLink && code.size() > 1 && code[1] == kInternalMark;
}

void GUIEditBox::Chunk::Measure(const IntrusivePtr<Font>& font)
{
    boxMin = Vector2();
    boxMax = Vector2();
    if (!font)
        return;
    if (kind == kCharacter) {
        font->GetCharBounds(static_cast<uint8_t>(character), boxMin, boxMax);
        return;
    }
    if (kind == kIcon) {
        IntrusivePtr<SceneNode> node
            = IconManager::Instance()->CreateIconNode(code, color, font->lineHeight, Font::kNoShadow, 0, true);
        element = node ? MakeCounted<TextObject>(node, std::string(), 0, Vector2()) : nullptr;
        if (!element)
            return;
        element->text = code;
        const SpriteGeometry& g = node->GetGeometry();
        boxMax = Vector2(g.displayWidth, g.displayHeight);
        return;
    }
    element = LinkManager::Instance()->GetLink(TextRun(code, font, color, 0));
    if (element) {
        boxMin = element->min;
        boxMax = element->max;
    }
}

IntrusivePtr<SceneNode> GUIEditBox::Chunk::CreateNode(const IntrusivePtr<Font>& font) const
{
    if (kind == kCharacter) {
        if (!font)
            return nullptr;
        uint32_t drawn = owner->IsFormatEnabled() ? color : owner->GetTextColor();
        return font->CreateGlyph(static_cast<uint8_t>(character), drawn, Font::kNoShadow, 0);
    }
    return element ? element->CloneNode() : nullptr;
}

std::string GUIEditBox::Chunk::GetText(bool withCodes) const
{
    // An escaped "#" is written with its escape behind it, so that parsing the text again does not
    // take it and a following "{" for a code.
    if (kind == kCharacter)
        return escaped && withCodes ? std::string(1, character) + std::string(kMarkupEscape) : std::string(1, character);
    // Internal codes are written while the owner lays its text out again, so the icon or link can
    // be made again from the text; at other times an internal link gives its shown text and an
    // internal icon nothing.
    bool code_written = withCodes && (!IsInternal() || owner->IsRelayingOut());
    if (code_written)
        return "#{" + code + "}";
    if (kind == kIcon)
        return std::string();
    return element && !element->text.empty() ? element->text : code;
}

GUIEditBox::Line::Line(GUIEditBox* newOwner)
    : owner(newOwner)
{
    UpdateHeight();
}

IntrusivePtr<Font> GUIEditBox::Line::GetFont() const
{
    return font ? font : owner->GetFont();
}

// An unknown number changes nothing and gives false. Otherwise the height is renewed and the node
// dropped, but the chunks keep the boxes of the old font: the caller has to follow with
// Remeasure(true), as InsertLine and ParseText do.
bool GUIEditBox::Line::SetFont(int32_t number)
{
    IntrusivePtr<Font> found = LanguageResources::Instance()->GetFont(number);
    if (!found)
        return false;
    font = found;
    fontNumber = number;
    UpdateHeight();
    DropNode();
    return true;
}

// Turns a packed line back into chunk objects, so code that just reads does better with Walk,
// GetChunkCount or GetText. After changing the list, call Remeasure.
GUIEditBox::Line::ChunkList& GUIEditBox::Line::Chunks()
{
    Unpack();
    return m_chunks;
}

const GUIEditBox::Line::ChunkList& GUIEditBox::Line::Chunks() const
{
    Unpack();
    return m_chunks;
}

int32_t GUIEditBox::Line::GetChunkCount() const
{
    return m_packed ? m_packedCount : static_cast<int32_t>(m_chunks.size());
}

// Writes a colour when it changes, and a tab or an escape in front of the character it belongs to.
// Icons and links stay whole objects in m_packedMarkup, and the text holds a bare record at their
// place; order alone links the two.
void GUIEditBox::Line::Pack()
{
    if (m_packed)
        return;
    std::string packed;
    packed.reserve(m_chunks.size() + 2 + sizeof(uint32_t));
    ChunkList markup;
    bool colored = false;
    uint32_t color = 0;
    for (const IntrusivePtr<Chunk>& chunk : m_chunks) {
        if (chunk->kind != Chunk::kCharacter) {
            markup.push_back(chunk);
            packed += kPackMark;
            packed += kPackMarkup;
            continue;
        }
        if (!colored || chunk->color != color) {
            PackNumber(packed, kPackColor, chunk->color);
            color = chunk->color;
            colored = true;
        }
        if (chunk->tab != 0)
            PackNumber(packed, kPackTab, static_cast<uint32_t>(chunk->tab));
        if (chunk->escaped) {
            packed += kPackMark;
            packed += kPackEscaped;
        }
        if (chunk->character == kPackMark) {
            packed += kPackMark;
            packed += kPackNul;
        } else {
            packed += chunk->character;
        }
    }
    packed.shrink_to_fit();
    markup.shrink_to_fit();
    m_packedText = std::move(packed);
    m_packedMarkup = std::move(markup);
    m_packedCount = static_cast<int32_t>(m_chunks.size());
    m_chunks = ChunkList();
    m_packed = true;
    // Runs after m_packed is set, because DropNode strips the icons' and links' nodes from packed
    // lines alone. A line with a built node keeps it, and theirs.
    if (!cachedNode)
        DropNode();
}

void GUIEditBox::Line::Unpack() const
{
    if (!m_packed) {
        if (!m_listed && owner->PacksLines()) {
            m_listed = true;
            owner->m_unpackedLines.emplace_back(const_cast<Line*>(this));
        }
        return;
    }
    ChunkList chunks;
    chunks.reserve(static_cast<size_t>(m_packedCount));
    size_t markup = 0;
    // Walk still reads the packed fields, so the chunks gather in a local list and the fields are
    // replaced after the walk. The measured boxes are copied along, which saves a second measure.
    Walk([&](const Chunk& chunk) {
        // Icons and links come in their order.
        if (chunk.kind != Chunk::kCharacter) {
            chunks.push_back(m_packedMarkup[markup++]);
            return true;
        }
        auto character = MakeCounted<Chunk>(owner, Chunk::kCharacter, std::string(1, chunk.character), chunk.color,
            chunk.tab);
        character->escaped = chunk.escaped;
        character->boxMin = chunk.boxMin;
        character->boxMax = chunk.boxMax;
        chunks.push_back(character);
        return true;
    });
    m_chunks = std::move(chunks);
    m_packedText = std::string();
    m_packedMarkup = ChunkList();
    m_packedCount = 0;
    m_packed = false;
    Unpack();
}

// Shows the chunks in order to the visitor until it returns false. In a packed line the characters
// share one reused Chunk, so a visitor must copy what it wants to keep, whereas icons and links
// are the line's own objects. The visitor must not pack or unpack the line, since that replaces
// the data being walked.
template<class Visit>
void GUIEditBox::Line::Walk(Visit visit) const
{
    if (!m_packed) {
        for (const IntrusivePtr<Chunk>& chunk : m_chunks) {
            if (!visit(static_cast<const Chunk&>(*chunk)))
                return;
        }
        return;
    }
    IntrusivePtr<Font> lineFont = GetFont();
    // The character chunks of a packed line, one at a time.
    Chunk character(owner, Chunk::kCharacter, std::string(), 0, 0);
    size_t markup = 0;
    for (size_t at = 0; at < m_packedText.size();) {
        char next = m_packedText[at++];
        if (next == kPackMark && at < m_packedText.size()) {
            const char record = m_packedText[at++];
            if (record == kPackColor) {
                character.color = UnpackNumber(m_packedText, at);
                continue;
            }
            if (record == kPackTab) {
                character.tab = static_cast<int32_t>(UnpackNumber(m_packedText, at));
                continue;
            }
            if (record == kPackEscaped) {
                character.escaped = true;
                continue;
            }
            if (record == kPackMarkup) {
                if (markup < m_packedMarkup.size() && !visit(static_cast<const Chunk&>(*m_packedMarkup[markup++])))
                    return;
                continue;
            }
        }
        // A NUL record comes down here with the mark still in next, and so becomes the character
        // NUL.
        character.character = next == kPackMark ? '\0' : next;
        character.Measure(lineFont);
        if (!visit(static_cast<const Chunk&>(character)))
            return;
        // Tab and escape belong to one character; the colour stays until the next colour record.
        character.tab = 0;
        character.escaped = false;
    }
}

bool GUIEditBox::Line::MayHoldCode() const
{
    // A hit may be false, as raw number bytes can spell "#{" or the "#" may be escaped;
    // CollapseRuns then searches the chunks themselves. An unpacked line is not searched here and
    // gives true.
    return !m_packed || m_packedText.find("#{") != std::string::npos;
}

IntrusivePtr<GUIEditBox::Chunk> GUIEditBox::Line::GetChunk(int32_t index) const
{
    if (GetChunkCount() == 0)
        return nullptr;
    index = Clamp(index, 0, GetChunkCount() - 1);
    if (m_packed) {
        // An icon or link is a whole object also in a packed line.
        IntrusivePtr<Chunk> markup;
        int32_t at = 0;
        size_t markups = 0;
        // Counts the icons and links before the index to find the object in m_packedMarkup: for
        // "a", icon, "b", icon and index 3 it counts one and takes entry 1. If the index is a
        // character, the line gets unpacked below.
        Walk([&](const Chunk& chunk) {
            const bool whole = chunk.kind != Chunk::kCharacter;
            if (at++ < index) {
                markups += whole ? 1 : 0;
                return true;
            }
            if (whole)
                markup = m_packedMarkup[markups];
            return false;
        });
        if (markup)
            return markup;
    }
    return Chunks()[static_cast<size_t>(index)];
}

void GUIEditBox::Line::InsertChunk(const IntrusivePtr<Chunk>& chunk, int32_t position)
{
    if (!chunk)
        return;
    ChunkList& chunks = Chunks();
    chunks.insert(chunks.begin() + Clamp(position, 0, GetChunkCount()), chunk);
    Remeasure(false);
}

void GUIEditBox::Line::InsertLine(const Line& other, int32_t position)
{
    // Nothing to take: the line stays as it is, packed or drawn.
    if (other.GetChunkCount() == 0 && !other.font)
        return;
    const ChunkList& inserted = other.Chunks();
    ChunkList& chunks = Chunks();
    chunks.insert(chunks.begin() + Clamp(position, 0, GetChunkCount()), inserted.begin(), inserted.end());
    // The inserted line's own font takes over the whole target line, which makes the old boxes
    // wrong, hence the full measure. A font that is not found leaves the target's in place.
    if (other.font && SetFont(other.fontNumber)) {
        Remeasure(true);
        return;
    }
    Remeasure(false);
}

void GUIEditBox::Line::RemoveChunks(int32_t from, int32_t to)
{
    from = Clamp(from, 0, GetChunkCount());
    to = Clamp(to, from, GetChunkCount());
    // With an end of 0 nothing goes, and the line is not unpacked for it.
    if (to > 0) {
        ChunkList& chunks = Chunks();
        chunks.erase(chunks.begin() + from, chunks.begin() + to);
    }
    Remeasure(false);
}

void GUIEditBox::Line::Remeasure(bool allChunks)
{
    // A packed line's characters are measured as they are read.
    if (allChunks) {
        IntrusivePtr<Font> lineFont = GetFont();
        for (const IntrusivePtr<Chunk>& chunk : m_packed ? m_packedMarkup : m_chunks)
            chunk->Measure(lineFont);
    }
    // Width, length and height are kept as fields, so they can be read from a packed line without
    // a walk. The length counts the codes as well, and the text limit is checked against it. The
    // node goes because it shows the old content.
    width = GetX(GetChunkCount());
    textLength = static_cast<int32_t>(GetText(0, kWholeLine, true).size());
    UpdateHeight();
    DropNode();
}

void GUIEditBox::Line::RemeasureLinks(int32_t handlerId)
{
    IntrusivePtr<Font> lineFont = GetFont();
    for (const IntrusivePtr<Chunk>& chunk : m_packed ? m_packedMarkup : m_chunks) {
        if (chunk->kind != Chunk::kLink)
            continue;
        if (handlerId == kAllHandlers || !chunk->element || chunk->element->handlerId == handlerId)
            chunk->Measure(lineFont);
    }
    Remeasure(false);
}

bool GUIEditBox::Line::HasLinks() const
{
    const ChunkList& chunks = m_packed ? m_packedMarkup : m_chunks;
    return std::any_of(chunks.begin(), chunks.end(),
        [](const IntrusivePtr<Chunk>& chunk) { return chunk->kind == Chunk::kLink; });
}

float GUIEditBox::Line::GetX(int32_t count) const
{
    float x = 0;
    int32_t left = std::min(count, GetChunkCount());
    bool masked = owner->GetMaskingChar() != 0;
    Walk([&](const Chunk& chunk) {
        if (left-- <= 0)
            return false;
        float advance = masked ? owner->GetMaskingCharWidth() : chunk.GetAdvance();
        // A tab is a position in the line, not a distance: after an "a" of width 10, a "b" of
        // width 10 with tab 100 ends at 110. With a mask each chunk counts the mask's width, icons
        // and links included.
        x = (chunk.tab != 0 ? static_cast<float>(chunk.tab) : x) + advance;
        return true;
    });
    return x;
}

IntrusivePtr<GUIEditBox::Chunk> GUIEditBox::Line::GetLinkAt(float x) const
{
    if (!HasLinks())
        return nullptr;
    IntrusivePtr<Chunk> markup;
    FindChunk(x, false, &markup);
    return markup && markup->kind == Chunk::kLink ? markup : nullptr;
}

int32_t GUIEditBox::Line::FindChunk(float x, bool nearestBoundary, IntrusivePtr<Chunk>* markup) const
{
    float end = 0;
    bool masked = owner->GetMaskingChar() != 0;
    int32_t index = 0;
    int32_t found = -1;
    Walk([&](const Chunk& chunk) {
        float start = chunk.tab != 0 ? static_cast<float>(chunk.tab) : end;
        end = start + (masked ? owner->GetMaskingCharWidth() : chunk.GetAdvance());
        // Two questions in one walk. For the nearest boundary a chunk is taken up to its middle:
        // with two characters 10 wide, x = 4 gives 0 and x = 6 gives 1. Otherwise x has to lie
        // inside the chunk, and the gap before a tab stop belongs to none.
        if (nearestBoundary ? x < (start + end) / 2 : x >= start && x < end) {
            found = index;
            // Icons and links are the line's own objects, packed or not; a packed character is not.
            if (markup && chunk.kind != Chunk::kCharacter)
                *markup = IntrusivePtr<Chunk>(const_cast<Chunk*>(&chunk));
            return false;
        }
        ++index;
        return true;
    });
    if (found >= 0)
        return found;
    return nearestBoundary ? GetChunkCount() : -1;
}

int32_t GUIEditBox::Line::WordClass(int32_t index) const
{
    const Chunk& chunk = *Chunks()[static_cast<size_t>(index)];
    if (chunk.kind != Chunk::kCharacter)
        return -1;
    return IsCharAlphaNumeric(chunk.character) ? 1 : 0;
}

int32_t GUIEditBox::Line::FindWordBoundary(int32_t column, bool left) const
{
    column = Clamp(column, 0, GetChunkCount());
    if (owner->GetMaskingChar() != 0)
        return left ? 0 : GetChunkCount();
    if (left) {
        if (column <= 1)
            return 0;
        // In "ab", two blanks and "cd", going left from column 5 gives 4, the start of "cd", and
        // from 4 gives 2, because the run of blanks is a stop of its own. An icon or link has the
        // class -1 and is a word by itself.
        int32_t i = column - 1;
        int32_t kind = WordClass(i);
        while (kind >= 0 && i > 0 && WordClass(i - 1) == kind)
            --i;
        return i;
    }
    if (column >= GetChunkCount())
        return GetChunkCount();
    int32_t kind = WordClass(column);
    int32_t i = column + 1;
    while (kind >= 0 && i < GetChunkCount() && WordClass(i) == kind)
        ++i;
    return i;
}

void GUIEditBox::Line::UpdateHeight()
{
    IntrusivePtr<Font> lineFont = GetFont();
    height = lineFont ? owner->GetLineHeightFactor() * lineFont->lineHeight : 0;
    Walk([&](const Chunk& chunk) {
        height = std::max(height, chunk.GetHeight());
        return true;
    });
}

std::string GUIEditBox::Line::GetText(int32_t from, int32_t to, bool withCodes) const
{
    from = std::max(from, 0);
    if (from >= GetChunkCount() || to < 1)
        return std::string();
    to = std::min(to, GetChunkCount());
    bool formats = withCodes && owner->IsFormatEnabled();
    std::string text;
    // The colour starts as the box's own, so a code appears where a chunk differs from what came
    // before. Skipped chunks do not count: with black as the box's colour, a range that begins
    // inside red text starts with the code for red.
    uint32_t previous = owner->GetTextColor();
    int32_t index = 0;
    Walk([&](const Chunk& chunk) {
        if (index >= to)
            return false;
        if (index++ < from)
            return true;
        if (withCodes && chunk.tab != 0)
            text += TabCode(chunk.tab);
        if (formats && chunk.color != previous)
            text += ColorCode(chunk.color);
        previous = chunk.color;
        text += chunk.GetText(withCodes);
        return true;
    });
    if (formats && font && font != owner->GetFont())
        text = "#[@" + std::to_string(fontNumber) + "]" + text;
    return text;
}

void GUIEditBox::Line::DropNode()
{
    // Needed after a change to what the line shows, because HasNodeFor compares the span and knows
    // nothing of the content.
    TakeNodeOff();
    cachedNode = nullptr;
    m_nodeFrom = 0;
    m_nodeTo = 0;
    // The icons and links of a packed line hold drawn nodes too: they keep their text, hint and measures, and
    // are made again, or taken from the link cache, when the line is drawn.
    if (m_packed) {
        for (const IntrusivePtr<Chunk>& chunk : m_packedMarkup)
            chunk->element = WithoutNode(chunk->element);
    }
}

bool GUIEditBox::Line::HasNodeFor(float from, float to) const
{
    return cachedNode && m_nodeFrom <= from && m_nodeTo >= to;
}

void GUIEditBox::Line::TakeNodeOff()
{
    if (!cachedNode)
        return;
    if (HierarchyNode* parent = cachedNode->GetParent())
        parent->Detach(cachedNode, true);
}

IntrusivePtr<SceneNode> GUIEditBox::Line::BuildNode()
{
    return BuildNode(-kWholeSpan, kWholeSpan);
}

IntrusivePtr<SceneNode> GUIEditBox::Line::BuildNode(float from, float to)
{
    if (HasNodeFor(from, to))
        return cachedNode;
    TakeNodeOff();
    IntrusivePtr<Font> lineFont = GetFont();
    auto node = MakeCounted<SceneNode>();
    char mask = owner->GetMaskingChar();
    float end = 0;
    Walk([&](const Chunk& chunk) {
        // Positions add up over the chunks outside the span as well, since the later ones depend
        // on them. A chunk that just touches the span is built: for 100 to 200, one ending at 100
        // is.
        float start = chunk.tab != 0 ? static_cast<float>(chunk.tab) : end;
        end = start + (mask != 0 ? owner->GetMaskingCharWidth() : chunk.GetAdvance());
        // Only what lies in the span is drawn: a long line out of the box's width holds no nodes there.
        if (end < from || start > to || !lineFont)
            return true;
        if (chunk.kind != Chunk::kCharacter && (!chunk.element || !chunk.element->node))
            const_cast<Chunk&>(chunk).Measure(lineFont);
        IntrusivePtr<SceneNode> child = mask != 0
            ? lineFont->CreateGlyph(static_cast<uint8_t>(mask), owner->GetTextColor(), Font::kNoShadow, 0)
            : chunk.CreateNode(lineFont);
        if (!child)
            return true;
        Vector2 offset = mask != 0 ? NodeOffset(Chunk(owner, Chunk::kCharacter, std::string(1, mask), 0, 0), *child,
                                         *lineFont)
                                   : NodeOffset(chunk, *child, *lineFont);
        child->SetPosition(start + offset.x, offset.y, child->GetPosition().z);
        node->Attach(child);
        return true;
    });
    IntrusivePtr<GUIComponent> root = owner->GetComponent();
    node->SetLayer(root && root->GetNode() ? root->GetNode()->GetLayer() : 0, true);
    cachedNode = node;
    m_nodeFrom = from;
    m_nodeTo = to;
    return node;
}

void GUIEditBox::ParseText(const std::string& text, LineList& lines) const
{
    lines.clear();
    std::vector<std::string> sources;
    SplitLines(text, sources);
    lines.reserve(sources.size() + 10);
    // Colour, tab and palette carry over from line to line, so a colour code holds until the next
    // one, across line breaks. The palette starts from the defaults at each call, and slots set in
    // a text end with it.
    uint32_t color = m_textColor;
    int32_t tab = 0;
    std::array<uint32_t, kPaletteSize> palette = TextPalette;
    auto* self = const_cast<GUIEditBox*>(this);
    // A long text waits packed, line by line, rather than as chunks of every line at once.
    const bool packing = PacksLines() && sources.size() > kPackWhileParsing;
    for (const std::string& source : sources) {
        auto line = MakeCounted<Line>(self);
        lines.push_back(line);
        size_t i = 0;
        while (i < source.size()) {
            // A result of 0 means that no format code starts here, and the byte becomes a
            // character. So the "#{name}" of an icon or link comes in as plain characters, which
            // CollapseMarkup can turn into one chunk later.
            size_t consumed = m_interpretCodes ? ReadFormatCode(source, i, *line, color, tab, palette) : 0;
            if (consumed != 0) {
                i += consumed;
                continue;
            }
            line->Chunks().push_back(MakeCounted<Chunk>(self, Chunk::kCharacter, std::string(1, source[i]), color, tab));
            tab = 0;
            ++i;
        }
        if (packing) {
            line->Remeasure(true);
            line->Pack();
        }
    }
    if (packing)
        return;
    // Waits until the lines are complete, because a font code in the middle of a line changes the
    // measure of the characters before it too.
    for (const IntrusivePtr<Line>& line : lines)
        line->Remeasure(true);
}

// Gives the number of bytes the code takes, or 0 if the text at this place is not a format code;
// what the code sets goes into the references and the line. In "#{^40}" at 0 the end is at 5, the
// body is "^40" and the length 6, and the next chunk gets tab 40.
size_t GUIEditBox::ReadFormatCode(const std::string& source, size_t at, Line& line, uint32_t& color, int32_t& tab,
    std::array<uint32_t, kPaletteSize>& palette) const
{
    if (!m_enableFormat || source[at] != '#' || source.size() - at - 1 < kMinCodeTail)
        return 0;
    char open = source[at + 1];
    char close = open == '{' ? '}' : open == '[' ? ']' : '\0';
    size_t end = close != '\0' ? source.find(close, at + 2) : std::string::npos;
    if (end == std::string::npos)
        return 0;
    std::string body = source.substr(at + 2, end - at - 2);
    size_t length = end - at + 1;
    if (body.empty())
        return 0;
    if (open == '{' && body.front() == '!') {
        ApplyColorCode(body.substr(1), color, palette);
        return length;
    }
    if (open == '{' && body.front() == '^') {
        tab = static_cast<int32_t>(ParseCodeNumber(body.substr(1)));
        return length;
    }
    if (open == '{' && source.compare(at, length, kMarkupEscape) == 0) {
        // The escape of a "#" in outside text: the "#" before it stays a plain character.
        GUIEditBox::Line::ChunkList& chunks = line.Chunks();
        // The mark keeps FindCodeStart from taking this "#" as the opening of a code, and lets
        // GetText write the escape out again. Without a "#" before it the escape is swallowed.
        if (!chunks.empty() && chunks.back()->kind == Chunk::kCharacter && chunks.back()->character == '#')
            chunks.back()->escaped = true;
        return length;
    }
    if (open == '[' && body.front() == '@') {
        if (IsMultiline())
            line.SetFont(static_cast<int32_t>(ParseCodeNumber(body.substr(1))));
        return length;
    }
    return 0;
}

void GUIEditBox::ApplyColorCode(const std::string& spec, uint32_t& color,
    std::array<uint32_t, kPaletteSize>& palette) const
{
    std::string value = spec;
    int32_t slot = 0;
    // "0xFF0000FF=3" stores the colour in slot 3, if the palette has one, and leaves the current
    // colour; "3" then picks it, and an empty spec returns to the box's colour. With a slot of 0
    // or above kPaletteSize, the rest is read as if it stood alone.
    if (value.size() >= 2 && value[value.size() - 2] == '=' && value.back() >= '0' && value.back() <= '9') {
        slot = value.back() - '0';
        value.resize(value.size() - 2);
    }
    uint32_t number = value.empty() ? m_textColor : ParseCodeNumber(value);
    if (slot >= 1 && slot <= kPaletteSize)
        palette[static_cast<size_t>(slot - 1)] = number;
    else if (number >= 1 && number <= static_cast<uint32_t>(kPaletteSize))
        color = palette[number - 1];
    else
        color = number;
}

// The range runs from the "#" to just behind the "}": "#{ab}" from 0 has an end of 5 and gives the
// name "ab". The line's text changes only if the name is found.
bool GUIEditBox::CollapseCode(int32_t lineIndex, int32_t first, int32_t end)
{
    IntrusivePtr<Line> line = GetLine(lineIndex);
    if (!line || first < 0 || end > line->GetChunkCount() || end - first < 3)
        return false;
    std::string name;
    for (int32_t i = first + 2; i < end - 1; ++i)
        name += line->Chunks()[static_cast<size_t>(i)]->character;
    if (name.empty())
        return false;
    const Chunk& opener = *line->Chunks()[static_cast<size_t>(first)];
    uint32_t color = opener.color;
    int32_t tab = opener.tab;
    int32_t kind = -1;
    if (m_enableLinks && name.front() == ':' && LinkManager::Instance()->GetLink(TextRun(name, line->GetFont(), color, 0)))
        kind = Chunk::kLink;
    else if (m_enableIcons && IconManager::Instance()->FindIcon(name))
        kind = Chunk::kIcon;
    if (kind < 0) {
        if ((m_enableLinks || m_enableIcons) && UnresolvedTextCode)
            UnresolvedTextCode("#{" + name + "}");
        return false;
    }
    line->Chunks().erase(line->Chunks().begin() + first, line->Chunks().begin() + end);
    // The chunk takes the colour and tab of the "#", so it stands where the code stood, and is
    // measured before InsertChunk, which trusts the box.
    auto chunk = MakeCounted<Chunk>(this, kind, name, color, tab);
    chunk->Measure(line->GetFont());
    line->InsertChunk(chunk, first);
    return true;
}

bool GUIEditBox::CollapseMarkup(int32_t lineIndex)
{
    return CollapseRuns(lineIndex, 0, kWholeLine) > 0;
}

// Goes through the line from the left and collapses codes that end before the limit, giving their
// number. MayHoldCode comes first, since the search itself unpacks the line.
int32_t GUIEditBox::CollapseRuns(int32_t lineIndex, int32_t from, int32_t to)
{
    IntrusivePtr<Line> line = GetLine(lineIndex);
    if (!line || !line->MayHoldCode())
        return 0;
    int32_t collapsed = 0;
    int32_t start = std::max(from, 0);
    while (start < std::min(to, line->GetChunkCount())) {
        int32_t open = FindCodeStart(*line, start);
        if (open < 0)
            break;
        int32_t close = FindCodeEnd(*line, open + 2);
        std::string code = close < 0 ? std::string() : line->GetText(open, close + 1, false);
        if (close >= 0 && close < to && CollapseCode(lineIndex, open, close + 1)) {
            ++collapsed;
            // "#{ab}" at 0 has its close at 4: five chunks become one, so 4 are gone, the limit
            // drops by 4 and a caret at 5 moves to 1. A position inside the code also lands at 1.
            int32_t removed = close - open;
            to -= removed;
            ShiftPositions(lineIndex, open + 1, -removed);
            if (m_undoRecording)
                PushUndo(kUndoCollapse, Position { open, lineIndex }, Position { close + 1, lineIndex }, code);
        }
        start = open + 1;
    }
    if (collapsed == 0)
        return 0;
    line->Remeasure(false);
    MoveCaret(m_caret, true);
    UpdateCaret();
    Redraw();
    return collapsed;
}

void GUIEditBox::ShiftPositions(int32_t line, int32_t column, int32_t delta)
{
    for (Position* position : { &m_caret, &m_selectionStart, &m_selectionEnd }) {
        if (position->line == line && position->column > column)
            position->column = std::max(position->column + delta, column);
    }
}

void GUIEditBox::ExpandMarkup(int32_t lineIndex, int32_t column)
{
    IntrusivePtr<Line> line = GetLine(lineIndex);
    if (!line || column < 0 || column >= line->GetChunkCount())
        return;
    IntrusivePtr<Chunk> markup = line->Chunks()[static_cast<size_t>(column)];
    if (markup->kind == Chunk::kCharacter)
        return;
    std::string code = "#{" + markup->code + "}";
    std::vector<IntrusivePtr<Chunk>> characters;
    IntrusivePtr<Font> font = line->GetFont();
    // The tab goes to the "#" alone; on each character it would put them on top of one another.
    for (char c : code) {
        auto chunk = MakeCounted<Chunk>(this, Chunk::kCharacter, std::string(1, c), m_textColor,
            characters.empty() ? markup->tab : 0);
        chunk->Measure(font);
        characters.push_back(chunk);
    }
    Line::ChunkList& chunks = line->Chunks();
    chunks.erase(chunks.begin() + column);
    chunks.insert(chunks.begin() + column, characters.begin(), characters.end());
    line->Remeasure(false);
    // One chunk turned into the whole code: for "#{ab}" at column 2, a caret at 3 moves to 7, and
    // one at 2 stays in front.
    ShiftPositions(lineIndex, column, static_cast<int32_t>(code.size()) - 1);
    WidenText(lineIndex, lineIndex);
    MoveCaret(m_caret, true);
    UpdateCaret();
    Redraw();
}

int32_t GUIEditBox::FindCodeStart(const Line& line, int32_t from) const
{
    const Line::ChunkList& chunks = line.Chunks();
    for (int32_t i = from; i + 1 < line.GetChunkCount(); ++i) {
        const Chunk& hash = *chunks[static_cast<size_t>(i)];
        const Chunk& brace = *chunks[static_cast<size_t>(i + 1)];
        if (hash.kind == Chunk::kCharacter && hash.character == '#' && !hash.escaped && brace.kind == Chunk::kCharacter
            && brace.character == '{')
            return i;
    }
    return -1;
}

int32_t GUIEditBox::FindCodeEnd(const Line& line, int32_t from) const
{
    const Line::ChunkList& chunks = line.Chunks();
    for (int32_t i = from; i < line.GetChunkCount(); ++i) {
        const Chunk& chunk = *chunks[static_cast<size_t>(i)];
        // An icon or link inside ends the search, so a code cannot span one.
        if (chunk.kind != Chunk::kCharacter)
            return -1;
        if (chunk.character == '}')
            return i;
    }
    return -1;
}

IntrusivePtr<GUIEditBox::Line> GUIEditBox::GetLine(int32_t index) const
{
    return IsValidLine(index) ? m_lines[static_cast<size_t>(index)] : nullptr;
}

int32_t GUIEditBox::GetLastPageStart() const
{
    if (m_singleLine || m_lines.empty())
        return 0;
    float sum = 0;
    auto visible = static_cast<int32_t>(m_height);
    for (int32_t i = GetLineCount() - 1; i >= 0; --i) {
        sum += m_lines[static_cast<size_t>(i)]->height;
        if (static_cast<int32_t>(sum) > visible)
            return std::min(i + 1, GetLineCount() - 1);
    }
    return 0;
}

int32_t GUIEditBox::GetVisibleLineCount() const
{
    float sum = 0;
    int32_t count = 0;
    // The two extra pixels let a line count that runs over by one: three lines of 20 make 60,
    // which stays below the limit of 61 for a height of 59, while a height of 58 gives two.
    auto limit = static_cast<int32_t>(m_height + 2);
    for (int32_t i = std::max(m_firstVisibleLine, 0); i < GetLineCount(); ++i) {
        sum += m_lines[static_cast<size_t>(i)]->height;
        if (static_cast<int32_t>(sum) >= limit)
            break;
        ++count;
    }
    return count;
}

void GUIEditBox::GetSelection(Position& start, Position& end) const
{
    start = m_selectionStart;
    end = m_selectionEnd;
    // SelectAll asks for line kWholeLine, hence the limit. The columns stay as given, since
    // Line::GetText and RemoveChunks clamp them. The swap puts a selection made backwards into
    // text order.
    start.line = std::min(start.line, GetLineCount() - 1);
    end.line = std::min(end.line, GetLineCount() - 1);
    if (end < start)
        std::swap(start, end);
}

float GUIEditBox::ComputeTextWidth() const
{
    // Looks at all lines, which a removal calls for, as WidenText can just raise the width.
    float widest = 0;
    for (const IntrusivePtr<Line>& line : m_lines)
        widest = std::max(widest, line->width);
    return widest + kTextWidthMargin;
}

void GUIEditBox::SetLineFlags(int32_t from, int32_t to, int32_t value)
{
    from = Clamp(from, 0, GetLineCount() - 1);
    to = Clamp(to, from, GetLineCount() - 1);
    for (int32_t i = from; i <= to && IsValidLine(i); ++i)
        m_lines[static_cast<size_t>(i)]->flags = value;
    if (m_selectionNode) {
        m_selectionNode->Kill(true);
        m_selectionNode = nullptr;
    }
}

std::string GUIEditBox::GetText(bool selectionOnly, bool withCodes) const
{
    Position start { 0, 0 };
    Position end { kWholeLine, GetLineCount() - 1 };
    if (selectionOnly)
        GetSelection(start, end);
    return GetRangeText(start, end, withCodes);
}

std::string GUIEditBox::GetRangeText(Position start, Position end, bool withCodes) const
{
    std::string text;
    for (int32_t i = std::max(start.line, 0); i <= end.line && IsValidLine(i); ++i) {
        if (i != start.line)
            text += "\r\n";
        int32_t from = i == start.line ? start.column : 0;
        int32_t to = i == end.line ? end.column : kWholeLine;
        text += m_lines[static_cast<size_t>(i)]->GetText(from, to, withCodes);
    }
    return text;
}

int32_t GUIEditBox::GetTextLength() const
{
    int32_t length = 0;
    for (const IntrusivePtr<Line>& line : m_lines)
        length += line->textLength;
    // A line break counts two, like the "\r\n" that GetRangeText writes: three lines of 5 make 15
    // + 4 = 19.
    return length + 2 * std::max(GetLineCount() - 1, 0);
}

void GUIEditBox::SetText(const std::string& text)
{
    BeginUpdate();
    ClearText();
    InsertText(text, 0);
    // Cleared after the insert, which records itself; otherwise an undo would take away the text
    // set here.
    m_undo.clear();
    m_undoIndex = -1;
    MoveCaret(Position { kWholeLine, GetLineCount() - 1 }, false);
    EndUpdate();
}

void GUIEditBox::ClearText()
{
    m_textWidth = 0;
    m_maxFirstLine = 0;
    m_lines.clear();
    // One empty line has to remain: InsertParsed takes the caret's line without a check. The caret
    // goes to the start once this line exists.
    m_lines.push_back(MakeCounted<Line>(this));
    m_substitutionBuffer.clear();
    m_undo.clear();
    m_undoIndex = -1;
    m_undoRecording = true;
    m_selectionStart = Position();
    m_selectionEnd = Position();
    MoveCaret(Position(), false);
    Redraw();
}

std::string GUIEditBox::FilterInput(const std::string& text) const
{
    std::string filtered = text;
    // Pairs come before the lone "\r": replaced first, it would turn "\r\n" into two breaks.
    ReplaceAll(filtered, "\n\r", "\n");
    ReplaceAll(filtered, "\r\n", "\n");
    ReplaceAll(filtered, "\r", "\n");
    if (m_singleLine)
        std::erase(filtered, '\n');
    if (!m_charset.empty())
        std::erase_if(filtered, [this](char c) { return c != '\n' && m_charset.find(c) == std::string::npos; });
    return filtered;
}

namespace {

// The longest head that fits the room when a line break counts two, cut before a code it would split.
std::string CutToRoom(const std::string& text, int32_t room)
{
    size_t bytes = 0;
    int32_t counted = 0;
    while (bytes < text.size()) {
        int32_t size = text[bytes] == '\n' ? 2 : 1;
        if (counted + size > room)
            break;
        counted += size;
        ++bytes;
    }
    return TruncateOutsideCodes(text, static_cast<uint32_t>(bytes));
}

}

void GUIEditBox::InsertText(const std::string& text, uint32_t color)
{
    std::string filtered = FilterInput(text);
    if (filtered.empty())
        return;
    BeginUpdate();
    // Comes before the room is reckoned, so the text can take the place of what was selected.
    if (m_mode == kModeEditable)
        DeleteSelection();
    if (m_maxTextLength > 0)
        filtered = CutToRoom(filtered, m_maxTextLength - GetTextLength());
    if (filtered.empty()) {
        EndUpdate();
        return;
    }
    LineList parsed;
    ParseText(filtered, parsed);
    if (color != 0) {
        for (const IntrusivePtr<Line>& line : parsed) {
            for (const IntrusivePtr<Chunk>& chunk : line->Chunks())
                chunk->color = color;
        }
    }
    Position start = m_caret;
    Position end = InsertParsed(parsed);
    parsed.clear();
    // Recorded before the codes collapse: each collapse records its own entry, whose columns count
    // on the inserted text being there as characters.
    if (RecordsUndo())
        PushUndo(kUndoInsert, start, end, GetRangeText(start, end, true));
    // Set before the collapse so that ShiftPositions carries the caret along with the shrinking
    // line.
    MoveCaret(end, false);
    if (m_undoRecording) {
        for (int32_t line = start.line; line <= end.line; ++line) {
            // A packed line stays packed; the redraw unpacks the lines it shows.
            const bool packed = m_lines[static_cast<size_t>(line)]->IsPacked();
            CollapseMarkup(line);
            if (packed)
                m_lines[static_cast<size_t>(line)]->Pack();
        }
    }
    WidenText(start.line, m_caret.line);
    EndUpdate();
}

// The first parsed line joins the caret's line, the last takes over what stood behind the caret,
// and those between go in as they are. Inserting "x", a break and "y" between "ab" and "cd" leaves
// "abx" and "ycd", with the end at column 1 of the second line.
GUIEditBox::Position GUIEditBox::InsertParsed(LineList& parsed)
{
    IntrusivePtr<Line> target = m_lines[static_cast<size_t>(m_caret.line)];
    int32_t column = Clamp(m_caret.column, 0, target->GetChunkCount());
    if (parsed.size() == 1) {
        target->InsertLine(*parsed.front(), column);
        return Position { column + parsed.front()->GetChunkCount(), m_caret.line };
    }
    auto tail = MakeCounted<Line>(this);
    // Text added at the end of a line leaves the line as it is.
    if (column < target->GetChunkCount()) {
        tail->Chunks().assign(target->Chunks().begin() + column, target->Chunks().end());
        target->RemoveChunks(column, target->GetChunkCount());
    }
    target->InsertLine(*parsed.front(), column);
    IntrusivePtr<Line> last = parsed.back();
    int32_t endColumn = last->GetChunkCount();
    last->InsertLine(*tail, endColumn);
    auto at = m_lines.begin() + m_caret.line + 1;
    m_lines.insert(at, parsed.begin() + 1, parsed.end());
    return Position { endColumn, m_caret.line + static_cast<int32_t>(parsed.size()) - 1 };
}

void GUIEditBox::WidenText(int32_t fromLine, int32_t toLine)
{
    for (int32_t i = std::max(fromLine, 0); i <= toLine && IsValidLine(i); ++i)
        m_textWidth = std::max(m_textWidth, m_lines[static_cast<size_t>(i)]->width + kTextWidthMargin);
}

void GUIEditBox::DeleteSelection()
{
    if (!HasSelection())
        return;
    m_substitutionBuffer.clear();
    Position start;
    Position end;
    GetSelection(start, end);
    if (RecordsUndo())
        PushUndo(kUndoDelete, start, end, GetRangeText(start, end, true));
    IntrusivePtr<Line> first = m_lines[static_cast<size_t>(start.line)];
    if (start.line == end.line) {
        first->RemoveChunks(start.column, end.column);
    } else {
        IntrusivePtr<Line> last = m_lines[static_cast<size_t>(end.line)];
        first->RemoveChunks(start.column, first->GetChunkCount());
        last->RemoveChunks(0, end.column);
        first->InsertLine(*last, first->GetChunkCount());
        m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
    }
    MoveCaret(start, false);
    // Joining can complete a code, as when the text between "#{a" and "b}" goes.
    if (m_undoRecording)
        CollapseMarkup(start.line);
    m_textWidth = ComputeTextWidth();
    ComputeMaxFirstLine();
    Redraw();
    FireChange();
}

void GUIEditBox::AppendText(const std::string& text, bool newParagraph)
{
    // The caret move gives up the selection, so that InsertText does not delete it in an editable
    // box; the saved ends are set again if they differ. Text added at the end leaves these
    // positions valid.
    Position start = m_selectionStart;
    Position end = m_selectionEnd;
    MoveCaret(Position { kWholeLine, GetLineCount() - 1 }, false);
    bool empty = GetLineCount() == 1 && m_lines.front()->GetChunkCount() == 0;
    std::string inserted = text;
    if (newParagraph && !empty)
        inserted = "\n#[@" + std::to_string(m_fontIndex) + "]" + text;
    InsertText(inserted, 0);
    if (!(start == end))
        SetSelection(start, end);
}

void GUIEditBox::SetSelection(Position start, Position end)
{
    MoveCaret(start, false);
    MoveCaret(end, true);
}

void GUIEditBox::SelectAll()
{
    SetSelection(Position { 0, 0 }, Position { kWholeLine, kWholeLine });
}

bool GUIEditBox::HitTest(int32_t x, int32_t y, Position& position) const
{
    position = Position();
    if (!m_root || m_lines.empty())
        return false;
    Vector3 world = m_root->GetWorldPosition();
    // The root's position is the box's centre, so half the size is added: a box 200 wide at x 300
    // puts a screen x of 210 at 10, before the scroll offset.
    float localX = static_cast<float>(x) - world.x + m_width / 2 + m_horizontalOffset;
    float localY = static_cast<float>(y) - world.y + m_height / 2;
    bool onText = localY >= 0;
    float top = 0;
    int32_t line = std::max(m_firstVisibleLine, 0);
    // Counts down from the first visible line and stops at the last one, so a point below the text
    // still yields a position there; the return value then tells that no text was hit.
    while (line < GetLineCount() - 1 && localY >= top + m_lines[static_cast<size_t>(line)]->height) {
        top += m_lines[static_cast<size_t>(line)]->height;
        ++line;
    }
    const Line& hit = *m_lines[static_cast<size_t>(line)];
    if (localY >= top + hit.height || localX < 0 || localX > hit.width)
        onText = false;
    position = Position { hit.GetColumnAt(localX), line };
    return onText;
}
