#pragma once

#include "core/util/NumberParsing.h"
