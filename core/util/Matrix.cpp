/*
 * Writes the bounds warning outside the template, so Matrix.h needs no logging header.
 */
#include "core/util/Matrix.h"

#include "core/log/LogLine.h"

void LogMatrixOutOfBounds(int32_t x, int32_t y)
{
    LogLine(LogLevelWarning) << "Matrix: access to element out bounds: " << x << ", " << y;
}
