/*
 * Declares a string that is one pointer wide: m_data points at the text, and the size and an
 * ownership bit sit in the four bytes before it. Reading members work through View, so they behave
 * as std::string_view does. Changing members replace the whole block and never write into existing
 * text, which lets several handles share the same arena bytes. The destructor looks at the header,
 * so a borrowed string must be destroyed before its arena is.
 */
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class XMLArena;

// Text of a parsed element: a name, an attribute value or character data. The bytes are zero-terminated
// and follow a 32-bit header with their size. A parsed document's strings borrow its arena; a copy or an
// assigned value owns a heap block. Reads like a constant std::string and converts to one.
class XMLString {
public:
    using size_type = size_t;
    using const_iterator = const char*;
    static constexpr size_t npos = std::string::npos;

    // Points at the shared empty block, so m_data is never null and no allocation is needed.
    XMLString() = default;
    explicit XMLString(std::string_view text);
    explicit XMLString(const char* text)
        : XMLString(std::string_view(text))
    {
    }
    explicit XMLString(const std::string& text)
        : XMLString(std::string_view(text))
    {
    }
    XMLString(const XMLString& other);
    XMLString(XMLString&& other) noexcept;
    ~XMLString();

    XMLString& operator=(const XMLString& other);
    XMLString& operator=(XMLString&& other) noexcept;
    XMLString& operator=(std::string_view text);
    // The text must not be null, because its length is measured up to the terminator.
    XMLString& operator=(const char* text) { return *this = std::string_view(text); }
    XMLString& operator=(const std::string& text) { return *this = std::string_view(text); }
    XMLString& operator+=(std::string_view text);

    // Implicit, so an XMLString can be passed where a std::string is expected, at the price of a
    // copy.
    operator std::string() const { return std::string(View()); }
    // The view stays valid when the string is moved, because the bytes stay where they are. It
    // ends when the owning string is changed or destroyed, or for borrowed text with the arena.
    std::string_view View() const { return { m_data, size() }; }
    std::string str() const { return std::string(View()); }

    const char* c_str() const { return m_data; }
    const char* data() const { return m_data; }
    size_t size() const { return Header() & kSizeMask; }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* begin() const { return m_data; }
    const char* end() const { return m_data + size(); }
    char operator[](size_t index) const { return m_data[index]; }
    char front() const { return m_data[0]; }
    // Needs a non-empty string, whereas front gives the terminator for an empty one.
    char back() const { return m_data[size() - 1]; }

    // Throws std::out_of_range when position is beyond the size, as std::string_view does.
    std::string substr(size_t position, size_t count = npos) const { return std::string(View().substr(position, count)); }
    size_t find(std::string_view text, size_t position = 0) const { return View().find(text, position); }
    size_t find(char c, size_t position = 0) const { return View().find(c, position); }
    size_t rfind(std::string_view text, size_t position = npos) const { return View().rfind(text, position); }
    size_t rfind(char c, size_t position = npos) const { return View().rfind(c, position); }
    size_t find_first_of(std::string_view chars, size_t position = 0) const { return View().find_first_of(chars, position); }
    size_t find_first_not_of(std::string_view chars, size_t position = 0) const
    {
        return View().find_first_not_of(chars, position);
    }
    size_t find_last_not_of(std::string_view chars, size_t position = npos) const
    {
        return View().find_last_not_of(chars, position);
    }
    int compare(std::string_view text) const { return View().compare(text); }
    bool starts_with(std::string_view text) const { return View().starts_with(text); }
    bool ends_with(std::string_view text) const { return View().ends_with(text); }

    // Compares the text alone, so a borrowed and an owned string with the same characters are
    // equal.
    friend bool operator==(const XMLString& left, const XMLString& right) { return left.View() == right.View(); }
    friend bool operator==(const XMLString& left, std::string_view right) { return left.View() == right; }
    friend std::strong_ordering operator<=>(const XMLString& left, const XMLString& right)
    {
        return left.View() <=> right.View();
    }
    friend std::strong_ordering operator<=>(const XMLString& left, std::string_view right)
    {
        return left.View() <=> right;
    }
    friend std::string operator+(const XMLString& left, std::string_view right);
    friend std::string operator+(std::string_view left, const XMLString& right);
    friend std::ostream& operator<<(std::ostream& stream, const XMLString& text);

private:
    friend class XMLArena;

    // The top bit marks a heap block and the other 31 hold the size, so a text must be shorter
    // than 2^31 bytes.
    static constexpr uint32_t kOwned = 0x80000000u;
    static constexpr uint32_t kSizeMask = ~kOwned;
    static constexpr size_t kHeaderSize = sizeof(uint32_t);

    // Selects the constructor that takes over a pointer without copying. The data must follow a
    // header without the owned bit; with that bit set, two handles would both free the block.
    struct Borrowed { };
    XMLString(const char* data, Borrowed)
        : m_data(data)
    {
    }

    // A zero header followed by a terminator: size 0 and not owned, so Free never touches it.
    alignas(uint32_t) static constexpr char kEmptyBlock[kHeaderSize + 1] {};

    static constexpr const char* Empty() { return kEmptyBlock + kHeaderSize; }
    uint32_t Header() const
    {
        uint32_t header;
        // Copied out bytewise because m_data is a char pointer and need not be aligned for a
        // 32-bit read.
        std::memcpy(&header, m_data - kHeaderSize, kHeaderSize);
        return header;
    }
    bool Owned() const { return (Header() & kOwned) != 0; }
    void Assign(std::string_view text);
    void Free();

    const char* m_data { Empty() };
};

template<>
struct std::hash<XMLString> {
    // Hashes the text as a std::string_view, in keeping with the comparison, so equal strings hash
    // alike however they are stored.
    size_t operator()(const XMLString& text) const { return std::hash<std::string_view>()(text.View()); }
};
