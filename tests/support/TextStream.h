#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <string>

// A memory stream holding the text, positioned at its start.
IntrusivePtr<BaseFile> MakeTextStream(const std::string& text);
