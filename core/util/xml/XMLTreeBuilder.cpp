/*
 * Turns open, text and close calls into elements placed in one arena. Each open element remembers
 * how high the shared child and text stacks stood when it began; Close takes what lies above those
 * marks and cuts the stacks back. Each element holds one use of the arena besides the builder's
 * own, so the tree can outlive the builder.
 */
#include "core/util/xml/XMLTreeBuilder.h"

#include <algorithm>

XMLTreeBuilder::XMLTreeBuilder(XMLElement& root, size_t expectedBytes)
    : m_root(root)
    , m_arena(XMLArena::Create(expectedBytes))
{
}

XMLTreeBuilder::~XMLTreeBuilder()
{
    // Elements still on the child stack have no counted reference until their parent closes.
    Finish();
    // The names borrow arena bytes and read their headers when destroyed, so they must go before
    // Release.
    m_names.clear();
    m_arena->Release();
}

void XMLTreeBuilder::Open(const char* name, const char** attributes)
{
    void* place = m_arena->Allocate(sizeof(XMLElement), alignof(XMLElement));
    auto* element = new (place) XMLElement();
    element->m_arenaSlot = m_arena->Slot();
    // Matched by the Release in the element's delete operator.
    m_arena->Retain();
    PlaceAttributes(*element, attributes);
    if (m_open.empty()) {
        m_root.AddChild(name, element);
    } else {
        element->parent = m_open.back().element;
        // The pointer to the name stays valid because an unordered_map does not move its entries
        // when it grows.
        m_children.push_back({ &Intern(name), element });
    }
    // Taken after the element's own entry is pushed, so it does not count itself as a child.
    m_open.push_back({ element, m_children.size(), m_text.size() });
}

void XMLTreeBuilder::Close()
{
    if (m_open.empty())
        return;
    OpenElement open = m_open.back();
    m_open.pop_back();
    XMLElement& element = *open.element;
    if (size_t count = m_children.size() - open.firstChild) {
        XMLElementChild* children = element.children.PlaceInArena(*m_arena, count);
        for (size_t i = 0; i < count; ++i) {
            const PendingChild& pending = m_children[open.firstChild + i];
            new (children + i) XMLElementChild { XMLArena::Share(*pending.name), IntrusivePtr(pending.element) };
        }
        m_children.resize(open.firstChild);
    }
    if (m_text.size() > open.textStart) {
        // For x<b>y</b>z inside a, b starts at 1 and takes "y"; the stack shrinks to "x", and a
        // later gets "xz".
        element.text = m_arena->NewString(std::string_view(m_text).substr(open.textStart));
        m_text.resize(open.textStart);
    }
}

void XMLTreeBuilder::AppendText(std::string_view text)
{
    if (!m_open.empty())
        m_text.append(text);
}

void XMLTreeBuilder::Finish()
{
    while (!m_open.empty())
        Close();
}

const XMLString& XMLTreeBuilder::Intern(std::string_view name)
{
    auto found = m_names.find(name);
    if (found != m_names.end())
        return found->second;
    XMLString stored = m_arena->NewString(name);
    // The key must view the arena's bytes, not the caller's buffer. Moving stored into the map
    // keeps those bytes in place.
    std::string_view key = stored.View();
    return m_names.emplace(key, std::move(stored)).first->second;
}

void XMLTreeBuilder::PlaceAttributes(XMLElement& element, const char** attributes)
{
    size_t count = 0;
    // Names and values alternate up to a null, so b, 1, a, 2, null gives a count of 2.
    while (attributes[count * 2])
        ++count;
    if (count == 0)
        return;
    XMLAttribute* placed = element.attributes.PlaceInArena(*m_arena, count);
    for (size_t i = 0; i < count; ++i) {
        const char* const* pair = attributes + i * 2;
        new (placed + i) XMLAttribute { XMLArena::Share(Intern(pair[0])), m_arena->NewString(pair[1]) };
    }
    // The parser rejects a repeated name, so ordering is all a lookup needs.
    std::sort(placed, placed + count,
        [](const XMLAttribute& a, const XMLAttribute& b) { return a.first.View() < b.first.View(); });
}
