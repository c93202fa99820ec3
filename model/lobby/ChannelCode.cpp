/*
 * Finds a lowered text in a fixed table by comparing whole strings; the index found is the result,
 * so the order of the header's tables must not change.
 */
#include "model/lobby/ChannelCode.h"

#include "core/util/TextCase.h"

int32_t ChannelCodeOf(const std::string& name)
{
    const std::string lowered = ToLower(name);
    // "$T" is lowered to "$t" and gives 3.
    for (size_t code = 0; code < ChatChannelNames.size(); ++code) {
        if (lowered == ChatChannelNames[code])
            return static_cast<int32_t>(code);
    }
    return kChannelPrivate;
}

int32_t ClearCommandIndexOf(const std::string& text)
{
    const std::string lowered = ToLower(text);
    for (size_t index = 0; index < ControlTexts.size(); ++index) {
        if (lowered == ControlTexts[index])
            return static_cast<int32_t>(index);
    }
    return -1;
}
