#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <string>

// A map setting's trigger script; the battle recognises its tutorial by the name.
class GameScript : public Object {
public:
    static IntrusivePtr<GameScript> Parse(const XMLElement& element);

    std::string name;
};
