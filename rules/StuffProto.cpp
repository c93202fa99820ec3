#include "rules/StuffProto.h"

#include "client/TextConversion.h"

StuffProto::StuffProto(const XMLElement& element, int32_t kind)
    : m_kind(kind)
{
    for (const XMLElement::Child& child : element.children) {
        const std::string& text = child.second->text;
        if (child.first == "id")
            id = static_cast<uint16_t>(StringToShort(text));
        else if (child.first == "count")
            count = static_cast<uint16_t>(StringToShort(text));
        else if (child.first == "attrition")
            attrition = static_cast<uint16_t>(StringToShort(text));
    }
}
