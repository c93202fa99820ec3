#include "lobby/ClanMedalProto.h"

#include "core/util/NumberParsing.h"

ClanMedalProto::ClanMedalProto(const XMLElement& element)
{
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "id")
            id = StringToInt(child.second->text);
    }
}
