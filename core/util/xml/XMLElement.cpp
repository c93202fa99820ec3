#include "core/util/xml/XMLElement.h"

#include "core/log/LogLine.h"

#include <memory>
#include <new>
#include <vector>

namespace {

class ElementPool {
public:
    void* Allocate()
    {
        ++m_live;
        if (m_free) {
            FreeSlot* slot = m_free;
            m_free = slot->next;
            return slot;
        }
        if (m_unused == 0) {
            if (m_nextSlab == m_slabs.size())
                m_slabs.push_back(std::make_unique_for_overwrite<std::byte[]>(kSlotSize * kSlotsPerSlab));
            m_next = m_slabs[m_nextSlab++].get();
            m_unused = kSlotsPerSlab;
        }
        void* slot = m_next;
        m_next += kSlotSize;
        --m_unused;
        return slot;
    }

    void Free(void* pointer)
    {
        // With no element left, the next document fills the slabs again from the start, in order.
        if (--m_live == 0) {
            m_free = nullptr;
            m_nextSlab = 0;
            m_unused = 0;
            return;
        }
        auto* slot = static_cast<FreeSlot*>(pointer);
        slot->next = m_free;
        m_free = slot;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    static constexpr size_t kSlotSize = (sizeof(XMLElement) + alignof(XMLElement) - 1) / alignof(XMLElement) * alignof(XMLElement);
    static constexpr size_t kSlotsPerSlab = 512;

    FreeSlot* m_free { nullptr };
    std::byte* m_next { nullptr };
    size_t m_unused { 0 };
    size_t m_nextSlab { 0 };
    size_t m_live { 0 };
    std::vector<std::unique_ptr<std::byte[]>> m_slabs;
};

// Never destroyed: trees held by singletons outlive every static object.
ElementPool& Pool()
{
    static ElementPool* pool = new ElementPool();
    return *pool;
}

}

void* XMLElement::operator new(size_t size)
{
    if (size != sizeof(XMLElement))
        return ::operator new(size);
    return Pool().Allocate();
}

void XMLElement::operator delete(void* pointer, size_t size)
{
    if (!pointer)
        return;
    if (size != sizeof(XMLElement)) {
        ::operator delete(pointer);
        return;
    }
    Pool().Free(pointer);
}

XMLElement::~XMLElement()
{
    if (children.empty())
        return;
    // Releases the subtree level by level: a deeply nested document must not take a stack frame per level.
    std::vector<IntrusivePtr<XMLElement>> pending;
    for (Child& child : children)
        pending.push_back(std::move(child.second));
    children.clear();
    while (!pending.empty()) {
        IntrusivePtr<XMLElement> element = std::move(pending.back());
        pending.pop_back();
        if (element && element->GetRefCount() == 1) {
            for (Child& child : element->children)
                pending.push_back(std::move(child.second));
            element->children.clear();
        }
    }
}

IntrusivePtr<XMLElement> XMLElement::FindChild(const std::string& name) const
{
    for (const Child& child : children) {
        if (child.first == name)
            return child.second;
    }
    return nullptr;
}

IntrusivePtr<XMLElement> XMLElement::FindPath(const std::string& path) const
{
    const XMLElement* element = this;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            return element->FindChild(path.substr(start));
        std::string step = path.substr(start, dot - start);
        IntrusivePtr<XMLElement> next = element->FindChild(step);
        if (!next) {
            LogLine(LogLevelError) << "Resource path " << step << " not found.";
            return nullptr;
        }
        element = next.Get();
        start = dot + 1;
    }
}

std::string XMLElement::GetAttribute(const std::string& name) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

void XMLElement::AddChild(std::string name, const IntrusivePtr<XMLElement>& child)
{
    // Most elements with children have a few; growing from one by doubling costs three allocations.
    if (children.empty())
        children.reserve(4);
    children.emplace_back(std::move(name), child);
    if (child)
        child->parent = this;
}
