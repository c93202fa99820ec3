#pragma once

#include "core/object/IntrusivePtr.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// One element of a parsed document. Its name is kept in the parent's entry, not in the element.
class XMLElement : public Object {
public:
    using Child = std::pair<std::string, IntrusivePtr<XMLElement>>;

    XMLElement() = default;
    ~XMLElement() override;

    // Elements come from slabs that are kept for the next document: a big file makes hundreds of
    // thousands of them, and handing that memory back to the system makes every load fault it in anew.
    static void* operator new(size_t size);
    static void operator delete(void* pointer, size_t size);

    IntrusivePtr<XMLElement> FindChild(const std::string& name) const;
    IntrusivePtr<XMLElement> FindPath(const std::string& path) const;
    std::string GetAttribute(const std::string& name) const;
    void AddChild(std::string name, const IntrusivePtr<XMLElement>& child);

    std::vector<Child> children;
    std::map<std::string, std::string> attributes;
    std::string text;
    XMLElement* parent { nullptr };
};
