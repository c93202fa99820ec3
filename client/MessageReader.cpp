/*
 * Takes one received message apart with checks before each read, so a short or damaged body is
 * refused rather than read past its end. The constructor takes the id and body, and the checks
 * share one validity flag that a failure clears for good. Handlers read first and call Finish
 * last, since only Finish finds bytes nobody read.
 */
#include "client/MessageReader.h"

#include "core/log/LogLine.h"


MessageReader::MessageReader(const IntrusivePtr<DataGram>& message)
{
    if (!message)
        return;
    m_id = message->type;
    m_body = message->body;
    // A raw pointer into the body; m_body holds the reference that keeps it alive.
    m_memory = m_body ? m_body->AsMemoryFile() : nullptr;
}

int32_t MessageReader::Remaining() const
{
    if (m_memory)
        return m_memory->Available();
    if (!m_body)
        return 0;
    int32_t remaining = m_body->GetSize() - m_body->GetPosition();
    return remaining > 0 ? remaining : 0;
}

MessageReader& MessageReader::Refuse(const char* reason)
{
    // Logs only the first refusal, as later ones merely follow from it.
    if (m_valid)
        LogLine(LogLevelWarning) << "Client: message " << static_cast<int32_t>(m_id) << " refused: " << reason;
    m_valid = false;
    return *this;
}

MessageReader& MessageReader::ReadString(std::string& value, int32_t maxLength)
{
    value.clear();
    uint32_t length = 0;
    if (BaseFile::ShortStringLengths) {
        uint16_t shortLength = 0;
        *this >> shortLength;
        length = shortLength;
    } else {
        *this >> length;
    }
    if (!m_valid || length == 0)
        return *this;
    if (length > static_cast<uint32_t>(maxLength))
        return Refuse("a string is too long");
    // Checked before the resize below, so a false length cannot cause a large allocation.
    if (length > static_cast<uint32_t>(Remaining()))
        return Refuse("the body ends early");
    if (m_memory) {
        const uint8_t* text = m_memory->ReadSpan(static_cast<int32_t>(length));
        value.assign(reinterpret_cast<const char*>(text), stream_detail::TextLength(text, length));
        return *this;
    }
    value.resize(length);
    m_body->Read(value.data(), static_cast<int32_t>(length));
    size_t end = value.find('\0');
    if (end != std::string::npos)
        value.resize(end);
    return *this;
}

bool MessageReader::CheckCount(int64_t count, int32_t minItemSize)
{
    if (!m_valid)
        return false;
    // Dividing avoids the overflow a product could have: with 10 bytes left and 4-byte items, a
    // count of 2 passes and 3 is refused.
    if (count < 0 || (minItemSize > 0 && count > Remaining() / minItemSize)) {
        Refuse("a count exceeds the body");
        return false;
    }
    return true;
}

bool MessageReader::CheckIndex(int64_t index, size_t tableSize)
{
    if (!m_valid)
        return false;
    if (index < 0 || static_cast<uint64_t>(index) >= tableSize) {
        Refuse("an index is outside its table");
        return false;
    }
    return true;
}

bool MessageReader::Finish(bool logLeftover)
{
    if (!m_valid)
        return false;
    int32_t left = Remaining();
    if (!logLeftover || left == 0)
        return true;
    LogLine(LogLevelWarning) << " ---->>>  Stream has unprocessed data: " << left;
    m_valid = false;
    return false;
}
