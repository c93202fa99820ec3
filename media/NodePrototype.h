#pragma once

#include "core/object/BaseCounted.h"

// What a spawner makes; a node that has one is never drawn and only spawns.
class NodePrototype : public Object {
public:
    NodePrototype() = default;
    NodePrototype(const NodePrototype&) = default;
};
