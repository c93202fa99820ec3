/*
 * Keeps the position and size of a stream without storing bytes: Read and Write only move the
 * position, and Write grows the size to match. Derived streams reuse this bookkeeping.
 */
#include "core/util/file/BaseFile.h"

bool BaseFile::Close()
{
    return false;
}

int32_t BaseFile::Read(void*, int32_t count)
{
    m_position += count;
    return count;
}

int32_t BaseFile::Write(const void*, int32_t count)
{
    m_position += count;
    if (GetSize() < m_position)
        SetSize(m_position);
    return count;
}

int32_t BaseFile::SeekTarget(int32_t offset, ESeekType origin)
{
    // 64 bits, so that adding the offset cannot overflow.
    int64_t target;
    switch (origin) {
    case kSeekCurrent:
        target = static_cast<int64_t>(m_position) + offset;
        break;
    case kSeekEnd:
        // Counted backwards: size 100 and offset 10 give 90.
        target = static_cast<int64_t>(GetSize()) - offset;
        break;
    default:
        target = offset;
        break;
    }
    if (target < 0)
        return 0;
    // Stays one below kSeekFailed, so a valid position never looks like a failure.
    return target > kSeekFailed - 1 ? kSeekFailed - 1 : static_cast<int32_t>(target);
}

int32_t BaseFile::Seek(int32_t offset, ESeekType origin)
{
    m_position = SeekTarget(offset, origin);
    return m_position;
}

bool BaseFile::IsEOF()
{
    return GetSize() == m_position;
}

int32_t BaseFile::GetSize()
{
    return m_size;
}

void BaseFile::SetSize(int32_t size)
{
    m_size = size;
}

std::string BaseFile::GetFileName()
{
    return "";
}
