#pragma once

#include "model/world/MapObjectProto.h"

#include <string>
#include <vector>

// One state of a footprint cell as written in a map object file; a picture is a small quad.
struct StateText {
    int obstacle { 0 };
    bool picture { true };
    int zoneX { 0 };
    int zoneY { 0 };
    int height { 0 };
};

struct ElementText {
    int x { 0 };
    int y { 0 };
    std::vector<StateText> states;
};

std::string MapElementXml(const ElementText& element);
IntrusivePtr<MapObjectProto> MakeMapObject(const std::string& name, int type, const std::vector<ElementText>& elements,
    int hp = -1, const std::string& title = "");
