/*
 * Both find and emplace rest on LowerBound, a binary search by name, so the list must stay sorted.
 * emplace inserts at the place that search returns, which keeps the order, and operator[] builds
 * on emplace. The two comparisons walk both sides in step and rely on both having the same order.
 */
#include "core/util/xml/XMLAttributes.h"

#include <algorithm>

XMLAttributes::const_iterator XMLAttributes::LowerBound(std::string_view name) const
{
    return std::lower_bound(begin(), end(), name,
        [](const XMLAttribute& attribute, std::string_view key) { return attribute.first.View() < key; });
}

XMLAttributes::const_iterator XMLAttributes::find(std::string_view name) const
{
    const_iterator found = LowerBound(name);
    return found != end() && found->first == name ? found : end();
}

XMLAttributes::iterator XMLAttributes::find(std::string_view name)
{
    return begin() + (std::as_const(*this).find(name) - begin());
}

XMLString& XMLAttributes::operator[](std::string_view name)
{
    return emplace(name, {}).first->second;
}

// A name already present keeps its value and yields false. With "a" and "c" in the list, "b" gets
// "c" as its place and goes in before it.
std::pair<XMLAttributes::iterator, bool> XMLAttributes::emplace(std::string_view name, std::string_view value)
{
    const_iterator place = LowerBound(name);
    if (place != end() && place->first == name)
        return { begin() + (place - begin()), false };
    return { m_list.insert(place, XMLAttribute { XMLString(name), XMLString(value) }), true };
}

bool XMLAttributes::operator==(const XMLAttributes& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end(), [](const XMLAttribute& a, const XMLAttribute& b) {
        return a.first == b.first && a.second == b.second;
    });
}

bool XMLAttributes::operator==(const std::map<std::string, std::string>& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end(),
        [](const XMLAttribute& a, const auto& b) { return a.first == b.first && a.second == b.second; });
}
