#pragma once

#include "core/util/BytePair.h"
#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <string>

// Little-endian values and length-prefixed strings on byte streams. Bytes that a stream
// cannot supply read as zero.
BaseFile& operator<<(BaseFile& stream, int32_t value);
BaseFile& operator<<(BaseFile& stream, uint32_t value);
BaseFile& operator<<(BaseFile& stream, int16_t value);
BaseFile& operator<<(BaseFile& stream, uint16_t value);
BaseFile& operator<<(BaseFile& stream, int8_t value);
BaseFile& operator<<(BaseFile& stream, uint8_t value);
BaseFile& operator<<(BaseFile& stream, bool value);
BaseFile& operator<<(BaseFile& stream, int64_t value);
BaseFile& operator<<(BaseFile& stream, CellPoint value);
BaseFile& operator<<(BaseFile& stream, BytePair value);
BaseFile& operator<<(BaseFile& stream, const std::string& value);
BaseFile& operator<<(BaseFile& stream, const char* value);

BaseFile& operator>>(BaseFile& stream, int32_t& value);
BaseFile& operator>>(BaseFile& stream, uint32_t& value);
BaseFile& operator>>(BaseFile& stream, int16_t& value);
BaseFile& operator>>(BaseFile& stream, uint16_t& value);
BaseFile& operator>>(BaseFile& stream, int8_t& value);
BaseFile& operator>>(BaseFile& stream, uint8_t& value);
BaseFile& operator>>(BaseFile& stream, bool& value);
BaseFile& operator>>(BaseFile& stream, int64_t& value);
BaseFile& operator>>(BaseFile& stream, float& value);
BaseFile& operator>>(BaseFile& stream, CellPoint& value);
BaseFile& operator>>(BaseFile& stream, std::string& value);
