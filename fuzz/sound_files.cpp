// Sound data from outside: WAV files (16-bit PCM and IMA ADPCM) as the game's
// reader and its decoded stream take them, and received voice messages
// (G.729 frames). The first byte chooses the reader, the rest is the data.
// A WAV file is read whole or refused; what Read hands out never exceeds the
// size the file announced, and a voice message yields its samples for every
// whole frame.
// fuzz-max-len: 262144
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/G729Stream.h"
#include "Classes/utility/WavFile.h"
#include "engine/platform/CCCommon.h"

namespace {

void quietLog(const char*) {}

const std::string& wavPath()
{
    static const std::string path = "/tmp/fuzz-sound-files-" + std::to_string(getpid()) + ".wav";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 18))
        return 0;
    engine::CCLogSetHook(quietLog);
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: {
        FILE* file = std::fopen(wavPath().c_str(), "wb");
        if (file == nullptr)
            return 0;
        std::fwrite(body, 1, length, file);
        std::fclose(file);
        WavFile wav;
        if (!wav.Open(wavPath().c_str())) {
            if (wav.isOpen())
                __builtin_trap();
            break;
        }
        // Read in pieces of an odd size so that blocks are cut anywhere.
        const unsigned int total = wav.GetWaveSize();
        std::vector<unsigned char> buffer(777);
        unsigned long got = 0;
        for (unsigned int n; (n = wav.Read(buffer.data(), static_cast<unsigned int>(buffer.size()))) > 0;) {
            got += n;
            if (got > total)
                __builtin_trap();
        }
        WaveStream* stream = new WaveStream(wavPath().c_str());
        if (stream->length() > 0)
            (void)stream->prepare(stream->length() / 2, 64);
        stream->release();
        break;
    }
    case 1: {
        G729Stream* stream = new G729Stream(body, static_cast<unsigned int>(length));
        if (stream->length() != 0 && stream->samples() == nullptr)
            __builtin_trap();
        stream->release();
        break;
    }
    default: {
        // One IMA ADPCM block straight to the decoder, with the sample count
        // the block's first byte asks for.
        ImaInitTable();
        const unsigned int wanted = length == 0 ? 0 : body[0] * 8u + 1;
        std::vector<int16_t> out(wanted + 1, 0x5A5A);
        const unsigned int written =
            ImaDecodeSample(body, static_cast<unsigned int>(length), out.data(), wanted);
        if (written > wanted || out[wanted] != 0x5A5A)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
