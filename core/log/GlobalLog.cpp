#include "core/log/GlobalLog.h"

GlobalLog::GlobalLog()
    : m_log(MakeCounted<Log>())
{
}
