#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "core/util/file/BaseFile.h"

int main()
{
    BaseFile::ShortStringLengths = true;
    GlobalLog::Instance()->GetLog()->AddTarget(MakeCounted<LogTargetDebug>());
    LogLine(LogLevelInfo) << "tarvex started";
    return 0;
}
