// The bytes as a language text formatted with one argument of each kind.
#include "gui/FormatText.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string format(reinterpret_cast<const char*>(data), size);
    FormatText(format, {});
    FormatText(format, { -1, 2u, std::numeric_limits<double>::max(), "text", int64_t { 1 } << 40 });
    FormatText(format, { std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity() });
    return 0;
}
