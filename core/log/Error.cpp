/*
 * Turns a stored system error code into readable text for the log.
 */
#include "core/log/Error.h"

#include "platform/SystemInfo.h"

SystemError::SystemError(int code)
    : m_code(code)
{
}

std::string SystemError::Describe() const
{
    return "System reports: " + platform::DescribeSystemError(m_code);
}
