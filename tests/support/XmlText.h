#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <string>

// The document element of an XML text; null when there is none.
IntrusivePtr<XMLElement> ParseXmlText(const std::string& text);
