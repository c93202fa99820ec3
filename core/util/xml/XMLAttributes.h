/*
 * Gives an element's name and value pairs a map-like interface over a flat XMLList. Lookups return
 * pointers into that list, so adding an entry makes earlier ones invalid. A whole set can be
 * placed in the arena at once, while single additions go through emplace, which finds the sorted
 * place itself.
 */
#pragma once

#include "core/util/xml/XMLList.h"
#include "core/util/xml/XMLString.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

// The members are named as in std::pair, so code written for a map's entries reads the same.
// Changing first in place can break the order.
struct XMLAttribute {
    XMLString first;
    XMLString second;
};

// An element's attributes ordered by name, each name once; reads like a std::map of strings.
class XMLAttributes {
public:
    using value_type = XMLAttribute;
    using iterator = XMLAttribute*;
    using const_iterator = const XMLAttribute*;

    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    void clear() { m_list.clear(); }

    const_iterator find(std::string_view name) const;
    iterator find(std::string_view name);
    size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
    bool contains(std::string_view name) const { return find(name) != end(); }

    // A missing name is added with an empty value, so even a read may change the list.
    XMLString& operator[](std::string_view name);
    std::pair<iterator, bool> emplace(std::string_view name, std::string_view value);

    bool operator==(const XMLAttributes& other) const;
    bool operator==(const std::map<std::string, std::string>& other) const;

    // Room for count attributes in the arena, filled by the caller in name order.
    XMLAttribute* PlaceInArena(XMLArena& arena, size_t count) { return m_list.PlaceInArena(arena, count); }

private:
    const_iterator LowerBound(std::string_view name) const;

    XMLList<XMLAttribute> m_list;
};
