#pragma once

#include "core/net/DataGram.h"
#include "core/util/file/StreamOperators.h"
#include "model/world/GameContainer.h"

#include <cstdint>
#include <string>

// Reads one received message body into a record. The first failed check refuses the message
// with a warning naming its id; later reads then give zeros. A handler applies the record only
// when Finish says the body was complete and valid.
class MessageReader {
public:
    static constexpr int32_t kMaxStringLength = 10000;

    explicit MessageReader(const IntrusivePtr<DataGram>& message);

    template<class T>
    MessageReader& operator>>(T& value)
    {
        value = T {};
        if (!m_valid)
            return *this;
        if (Remaining() < static_cast<int32_t>(sizeof(T)))
            return Refuse("the body ends early");
        if (m_memory)
            *m_memory >> value;
        else
            *m_body >> value;
        return *this;
    }

    MessageReader& operator>>(std::string& value) { return ReadString(value, kMaxStringLength); }
    MessageReader& operator>>(CellPoint& value) { return *this >> value.x >> value.y; }

    // Reads a record with its own stream reader (a callable taking the body, returning false for a bad
    // record); a record running past the body's end refuses the message.
    template<class ReadRecord>
    bool Record(ReadRecord&& read)
    {
        if (!m_valid)
            return false;
        if (!m_body) {
            Refuse("the body ends early");
            return false;
        }
        const bool readOk = m_memory ? read(*m_memory) : read(*m_body);
        if (m_body->HasOverrun() || m_body->GetPosition() > m_body->GetSize()) {
            Refuse("the body ends early");
            return false;
        }
        if (!readOk) {
            Refuse("a record is malformed");
            return false;
        }
        return true;
    }

    // Refuses a string longer than maxLength bytes or than what is left; a zero byte ends the text.
    MessageReader& ReadString(std::string& value, int32_t maxLength);
    // Refuses a negative count or one that the rest of the body cannot hold at minItemSize bytes each.
    bool CheckCount(int64_t count, int32_t minItemSize);
    // Refuses a wire index outside a table of tableSize entries.
    bool CheckIndex(int64_t index, size_t tableSize);

    // The read position (counting the two id bytes) against the body's size.
    int32_t Remaining() const;
    bool IsValid() const { return m_valid; }
    // True when every check held; with logLeftover, bytes left over refuse the message too.
    bool Finish(bool logLeftover = true);

    uint16_t GetId() const { return m_id; }
    BaseFile* GetBody() const { return m_body.Get(); }

private:
    MessageReader& Refuse(const char* reason);

    uint16_t m_id { 0 };
    IntrusivePtr<BaseFile> m_body;
    // The body when it is a memory stream (a received frame's payload), read in place.
    MemoryFile* m_memory { nullptr };
    bool m_valid { true };
};

// A container record of the message; an empty container when the record is cut.
inline IntrusivePtr<GameContainer> ReadContainer(MessageReader& reader)
{
    auto container = MakeCounted<GameContainer>(0, 0);
    reader.Record([&](BaseFile& stream) { return container->Read(stream); });
    return container;
}
