/*
 * Runs a whole byte stream through zlib in pieces of at most 64 KiB and writes the result to
 * another stream. CompressStream and DecompressStream fetch this thread's zlib state, rewind both
 * streams and enter the Deflate or Inflate loop. States and buffers are reused by successive calls
 * on a thread, so one call must end before the next begins there. A state is reset when it is
 * fetched, which is why a run that failed halfway leaves nothing behind for the next.
 */
#include "core/net/StreamCompression.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kChunk = 65536;

// Never asks a stream for more than it holds, so a memory stream does not warn about an overrun.
int32_t ReadPiece(BaseFile& source, uint8_t* buffer)
{
    int32_t remaining = std::max(source.GetSize() - source.GetPosition(), 0);
    int32_t wanted = std::min(remaining, kChunk);
    if (wanted == 0)
        return 0;
    return source.Read(buffer, wanted);
}

// One pair per thread, made on first use: a fresh 128 KiB block per call costs more than deflating
// a small message.
struct Buffers {
    uint8_t in[kChunk];
    uint8_t out[kChunk];
};

Buffers& SharedBuffers()
{
    thread_local std::unique_ptr<Buffers> buffers;
    if (!buffers)
        buffers = std::make_unique_for_overwrite<Buffers>();
    return *buffers;
}

// The outer loop feeds input and the last round passes Z_FINISH. A source of 100000 bytes gives
// pieces of 65536 and 34464; the finish goes with the second, or with an empty third round if the
// source does not report its end until then.
int Deflate(z_stream& stream, BaseFile& source, BaseFile& target)
{
    Buffers& buffers = SharedBuffers();
    for (;;) {
        int32_t got = ReadPiece(source, buffers.in);
        // A stream that yields nothing before its end would otherwise keep us here for ever.
        bool final = source.IsEOF() || got <= 0;
        stream.next_in = buffers.in;
        stream.avail_in = static_cast<uInt>(std::max(got, 0));
        // A completely filled output buffer may mean that more is pending, so deflate is called
        // again until it leaves room; by then it has also consumed the whole input piece.
        do {
            stream.next_out = buffers.out;
            stream.avail_out = kChunk;
            int status = deflate(&stream, final ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it only says that no progress was possible, as when the
            // previous call filled the buffer exactly and nothing was left.
            if (status == Z_STREAM_ERROR)
                return status;
            int32_t have = kChunk - static_cast<int32_t>(stream.avail_out);
            if (have > 0 && target.Write(buffers.out, have) != have)
                return -1;
        } while (stream.avail_out == 0);
        if (final)
            return 0;
    }
}

// Only zlib's end mark counts as success. A source that is empty or runs out before it gives
// Z_DATA_ERROR, and whatever follows the mark in the source is ignored.
int Inflate(z_stream& stream, BaseFile& source, BaseFile& target, int64_t maxOutput)
{
    Buffers& buffers = SharedBuffers();
    int64_t written = 0;
    for (;;) {
        int32_t got = ReadPiece(source, buffers.in);
        if (got <= 0)
            return Z_DATA_ERROR;
        stream.next_in = buffers.in;
        stream.avail_in = static_cast<uInt>(got);
        do {
            stream.next_out = buffers.out;
            stream.avail_out = kChunk;
            int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_NEED_DICT)
                return Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR)
                return status;
            int32_t have = kChunk - static_cast<int32_t>(stream.avail_out);
            if (have > 0) {
                // Tested before writing, so the target never receives more than maxOutput. With a
                // limit of 100000, a first full buffer of 65536 is written; a second would make
                // 131072, so the work ends with the target holding 65536 bytes.
                if (written + have > maxOutput)
                    return -1;
                if (target.Write(buffers.out, have) != have)
                    return -1;
                written += have;
            }
            if (status == Z_STREAM_END)
                return 0;
        } while (stream.avail_out == 0);
    }
}

}

namespace {

// One deflate and one inflate state per thread, reset between messages: setting a state up
// allocates and clears a few hundred KiB, more than packing a small message costs.
struct ZlibStates {
    ~ZlibStates()
    {
        if (deflateReady)
            deflateEnd(&deflater);
        if (inflateReady)
            inflateEnd(&inflater);
    }

    // A reset keeps the level the state was set up with, so another level needs a new state.
    // Alternating levels on one thread therefore pays the setup cost each time.
    z_stream* Deflater(int level)
    {
        if (deflateReady && deflateLevel == level)
            return deflateReset(&deflater) == Z_OK ? &deflater : nullptr;
        if (deflateReady)
            deflateEnd(&deflater);
        // The zeroed fields matter: null allocator pointers make zlib use its own. If the setup
        // fails, the ready flag stays false, so the next call tries anew and the destructor leaves
        // the state alone.
        deflater = {};
        deflateReady = deflateInit(&deflater, level) == Z_OK;
        deflateLevel = level;
        return deflateReady ? &deflater : nullptr;
    }

    z_stream* Inflater()
    {
        if (inflateReady)
            return inflateReset(&inflater) == Z_OK ? &inflater : nullptr;
        inflater = {};
        inflateReady = inflateInit(&inflater) == Z_OK;
        return inflateReady ? &inflater : nullptr;
    }

    z_stream deflater {};
    z_stream inflater {};
    int deflateLevel { 0 };
    bool deflateReady { false };
    bool inflateReady { false };
};

ZlibStates& States()
{
    // Being thread_local, the states are freed by their destructor when the thread ends.
    thread_local ZlibStates states;
    return states;
}

}

int CompressStream(BaseFile& source, BaseFile& target, int level)
{
    z_stream* stream = States().Deflater(level);
    if (!stream)
        return Z_STREAM_ERROR;
    source.Seek(0, BaseFile::kSeekBegin);
    target.Seek(0, BaseFile::kSeekBegin);
    return Deflate(*stream, source, target);
}

int DecompressStream(BaseFile& source, BaseFile& target, int64_t maxOutput)
{
    z_stream* stream = States().Inflater();
    if (!stream)
        return Z_STREAM_ERROR;
    source.Seek(0, BaseFile::kSeekBegin);
    target.Seek(0, BaseFile::kSeekBegin);
    return Inflate(*stream, source, target, maxOutput);
}
