/* A stand-in for lame_enc.dll that the encoder's failure paths are tested with.
 * It exports the BladeEnc entry points (all but beWriteVBRHeader when built with
 * FAKE_LAME_INCOMPLETE), reports the engine version it is told to, can refuse
 * the stream after handing out a handle, and counts what it was asked to do. */

#include <string.h>
#include <windows.h>

#define EXPORT __declspec(dllexport)

static int engineMinor = 97; /* 3.97: older than the encoder accepts */
static unsigned long initResult = 0;
static int openStreams = 0;
static int streamToken;

EXPORT void FakeConfigure(int minor, unsigned long result) {
    engineMinor = minor;
    initResult = result;
}

EXPORT int FakeOpenStreams(void) {
    return openStreams;
}

EXPORT void beVersion(unsigned char* version) {
    memset(version, 0, 265);
    version[0] = 1;
    version[1] = 32;
    version[2] = 3;
    version[3] = (unsigned char)engineMinor;
}

EXPORT unsigned long beInitStream(void* config, DWORD* samples, DWORD* bufferSize, void** stream) {
    (void)config;
    /* Like LAME's DLL, the handle is out before the settings are judged. */
    *stream = &streamToken;
    ++openStreams;
    if (initResult != 0)
        return initResult;
    *samples = 1152;
    *bufferSize = 8640;
    return 0;
}

EXPORT unsigned long beEncodeChunk(void* stream, DWORD samples, short* pcm, unsigned char* output,
                                   DWORD* written) {
    (void)stream;
    (void)samples;
    (void)pcm;
    (void)output;
    *written = 0;
    return 1; /* always fails */
}

EXPORT unsigned long beDeinitStream(void* stream, unsigned char* output, DWORD* written) {
    (void)stream;
    (void)output;
    *written = 0;
    return 1;
}

EXPORT unsigned long beCloseStream(void* stream) {
    if (stream == &streamToken)
        --openStreams;
    return 0;
}

#ifndef FAKE_LAME_INCOMPLETE
EXPORT unsigned long beWriteVBRHeader(const char* fileName) {
    (void)fileName;
    return 0;
}
#endif
