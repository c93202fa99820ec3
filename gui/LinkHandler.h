#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "gui/TextRun.h"
#include "media/TextObject.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes and acts on the links of one kind.
class LinkHandler : public Object {
public:
    explicit LinkHandler(int32_t handlerId)
        : id(handlerId)
    {
    }
    ~LinkHandler() override = default;

    // The object that shows the link in the style's font and colours; null when the arguments make no link.
    virtual IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style)
        = 0;
    // A click with button 1 (left), 2 (right) or 15 (double); true when the handler acted.
    virtual bool Activate(const std::vector<std::string>& arguments, int32_t button) = 0;

    int32_t id;
};
