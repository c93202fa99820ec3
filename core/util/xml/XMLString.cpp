/*
 * Manages the heap blocks behind owned strings. Assign builds a block and Free returns it, while
 * moves only hand over the pointer. Assignments from text make a complete copy first and then move
 * it in, so the source may lie inside the target.
 */
#include "core/util/xml/XMLString.h"

#include <new>
#include <ostream>
#include <utility>

XMLString::XMLString(std::string_view text)
{
    Assign(text);
}

XMLString::XMLString(const XMLString& other)
{
    Assign(other.View());
}

// Moving a borrowed string gives another borrowed one, which still depends on the arena; only a
// copy is independent.
XMLString::XMLString(XMLString&& other) noexcept
    : m_data(std::exchange(other.m_data, Empty()))
{
}

XMLString::~XMLString()
{
    Free();
}

XMLString& XMLString::operator=(const XMLString& other)
{
    if (this != &other)
        *this = other.View();
    return *this;
}

XMLString& XMLString::operator=(XMLString&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, Empty());
    }
    return *this;
}

XMLString& XMLString::operator=(std::string_view text)
{
    // The text may be a view of this string.
    XMLString copy(text);
    return *this = std::move(copy);
}

XMLString& XMLString::operator+=(std::string_view text)
{
    if (text.empty())
        return *this;
    std::string joined;
    joined.reserve(size() + text.size());
    joined.append(View()).append(text);
    return *this = std::string_view(joined);
}

// Does not free what m_data held, so it is for constructors only. "abc" takes 4 + 3 + 1 = 8 bytes
// with header 0x80000003, and m_data points at the fifth byte.
void XMLString::Assign(std::string_view text)
{
    if (text.empty()) {
        m_data = Empty();
        return;
    }
    auto* block = static_cast<char*>(::operator new(kHeaderSize + text.size() + 1));
    uint32_t header = static_cast<uint32_t>(text.size()) | kOwned;
    std::memcpy(block, &header, kHeaderSize);
    std::memcpy(block + kHeaderSize, text.data(), text.size());
    block[kHeaderSize + text.size()] = '\0';
    m_data = block + kHeaderSize;
}

void XMLString::Free()
{
    // Borrowed and empty strings lack the owned bit and are left alone.
    if (Owned())
        ::operator delete(const_cast<char*>(m_data) - kHeaderSize);
    m_data = Empty();
}

std::string operator+(const XMLString& left, std::string_view right)
{
    std::string joined(left.View());
    joined.append(right);
    return joined;
}

std::string operator+(std::string_view left, const XMLString& right)
{
    std::string joined(left);
    joined.append(right.View());
    return joined;
}

std::ostream& operator<<(std::ostream& stream, const XMLString& text)
{
    return stream << text.View();
}
