/*
 * Decodes an account record in the fixed field order of the message, keeping the old values on
 * failure.
 */
#include "client/AccountInfo.h"

bool AccountInfo::Read(MessageReader& reader)
{
    AccountInfo read;
    reader >> read.flags >> read.value >> read.hash >> read.nick >> read.textA >> read.textB >> read.textC
        >> read.accountDate >> read.number >> read.warning;
    if (!reader.IsValid())
        return false;
    *this = read;
    return true;
}
