#pragma once

#include "core/util/file/BaseFile.h"

#include <cstdint>

// zlib streams (RFC 1950) between byte streams, through fixed 64 KiB buffers. Both seek the two
// streams to their starts first; 0 is success, else zlib's error or -1 when the target takes
// fewer bytes than it is given.
int CompressStream(BaseFile& source, BaseFile& target, int level);

// maxOutput bounds what a peer can make us hold: more inflated bytes than that end the work with -1.
int DecompressStream(BaseFile& source, BaseFile& target, int64_t maxOutput = INT32_MAX);
