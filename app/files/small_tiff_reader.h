#pragma once
// A small reader of baseline TIFF files: it walks the chain of image file
// directories one frame at a time and hands out either one sample channel of
// an uncompressed frame or the raw bytes of a frame's strips as stored (the
// road the main window takes for JPEG-compressed files that the toolkit
// cannot read). Flat C functions over one heap record per open file; C stdio
// only, no global state.
//
// Every number read from the file is checked against the file's size in 64
// bits before it is used to read, allocate or copy, so a damaged file gives
// an error text, never a read or write outside a buffer or a loop without end.
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Byte-order codes as the reader reports them.
#define SMALLTIFFREADER_BIG_ENDIAN 1
#define SMALLTIFFREADER_LITTLE_ENDIAN 2

// The offsets of the image directories read so far, so that a chain leading
// back to one of them ends there (open addressing; 0 marks a free slot, and
// offset 0 never names a directory).
typedef struct SmallTiffReaderOffsetSet {
    uint32_t* table;
    uint32_t capacity;  // a power of two, or 0
    uint32_t count;
} SmallTiffReaderOffsetSet;

typedef struct SmallTiffReaderState {
    FILE* file;
    char lastError[1024];
    int wasError;
    uint8_t systemByteOrder;  // always little-endian
    uint8_t fileByteOrder;
    uint32_t firstIFD;
    uint32_t nextIFD;
    uint64_t fileSize;

    // The current frame.
    uint32_t width;
    uint32_t height;
    uint16_t compression;
    uint32_t rowsPerStrip;
    uint32_t* stripOffsets;     // owned
    uint32_t* stripByteCounts;  // owned
    uint32_t stripCount;        // the smaller of the two arrays' lengths
    uint16_t samplesPerPixel;
    uint16_t bitsPerSample;
    uint16_t planarConfiguration;
    uint16_t sampleFormat;
    uint32_t imageLength;
    uint8_t orientation;
    uint8_t fillOrder;
    uint32_t photometricInterpretation;
    uint8_t isTiled;
    float xResolution;
    float yResolution;
    uint16_t resolutionUnit;
    char* description;  // owned, or null

    // Lengths of the two strip arrays as the directory gave them.
    uint32_t stripOffsetCount;
    uint32_t stripByteCountCount;
    SmallTiffReaderOffsetSet visitedIFDs;
} SmallTiffReaderState;

SmallTiffReaderState* SmallTiffReader_open(const char* filename);
void SmallTiffReader_close(SmallTiffReaderState* reader);

const char* SmallTiffReader_getLastError(const SmallTiffReaderState* reader);
int SmallTiffReader_wasError(const SmallTiffReaderState* reader);
int SmallTiffReader_success(const SmallTiffReaderState* reader);

int SmallTiffReader_hasNext(const SmallTiffReaderState* reader);
int SmallTiffReader_readNext(SmallTiffReaderState* reader);
// The number of image directories in the chain, each counted once; the file
// position is kept.
uint32_t SmallTiffReader_countFrames(SmallTiffReaderState* reader);
// Reads the directory at the next-directory offset into the current frame.
void SmallTiffReader_readNextFrame(SmallTiffReaderState* reader);

uint32_t SmallTiffReader_getWidth(const SmallTiffReaderState* reader);
uint32_t SmallTiffReader_getHeight(const SmallTiffReaderState* reader);
uint16_t SmallTiffReader_getBitsPerSample(const SmallTiffReaderState* reader);
uint16_t SmallTiffReader_getSamplesPerPixel(const SmallTiffReaderState* reader);
uint16_t SmallTiffReader_getSampleFormat(const SmallTiffReaderState* reader);
float SmallTiffReader_getXResolution(const SmallTiffReaderState* reader);
float SmallTiffReader_getYResolution(const SmallTiffReaderState* reader);
uint16_t SmallTiffReader_getResolutionUnit(const SmallTiffReaderState* reader);
const char* SmallTiffReader_getImageDescription(const SmallTiffReaderState* reader);

// One sample channel of the current (uncompressed) frame: width x height
// samples of bitsPerSample / 8 bytes, in the machine's byte order. The buffer
// must hold that many bytes; no more are written. 1 on success.
int SmallTiffReader_getSampleData(SmallTiffReaderState* reader, void* buffer, uint16_t sample);
// The sum of the current frame's strip byte counts; 0 when the frame has no
// strips or its strips claim more bytes than the file holds.
uint64_t SmallTiffReader_getFrameDataSize(const SmallTiffReaderState* reader);
// The strips' bytes as stored, one after the other, for frames of two or
// more interleaved samples. Writes nothing when bufferSize is smaller than
// the frame data size. 1 on success.
int SmallTiffReader_getFrameData(SmallTiffReaderState* reader, void* buffer, uint64_t bufferSize);

uint8_t SmallTiffReader_byteOrder(void);
uint64_t SmallTiffReader_min(uint64_t a, uint64_t b);
uint64_t SmallTiffReader_max(uint64_t a, uint64_t b);
// 1 when [start1, end1) and [start2, end2) overlap; the overlap is then
// stored where the pointers are not null.
int SmallTiffReader_doRangesOverlap(uint64_t start1, uint64_t end1, uint64_t start2, uint64_t end2,
                                    uint64_t* overlapStart, uint64_t* overlapEnd);
// Copies count bytes and returns 0; copies nothing and returns ERANGE when
// they do not fit into destSize bytes.
int SmallTiffReader_memcpy_s(void* dest, uint64_t destSize, const void* src, uint64_t count);

// Buffered file input on the reader's file.
int SmallTiffReader_fopen(SmallTiffReaderState* reader, const char* filename);
void SmallTiffReader_fclose(SmallTiffReaderState* reader);
int SmallTiffReader_fOK(const SmallTiffReaderState* reader);
int SmallTiffReader_fseek_set(SmallTiffReaderState* reader, uint64_t offset);
int SmallTiffReader_fseek_cur(SmallTiffReaderState* reader, int64_t offset);
uint64_t SmallTiffReader_fread(SmallTiffReaderState* reader, void* buffer, uint64_t size,
                               uint64_t count);
int SmallTiffReader_fgetpos(SmallTiffReaderState* reader, fpos_t* position);
int SmallTiffReader_fsetpos(SmallTiffReaderState* reader, const fpos_t* position);

#ifdef __cplusplus
}
#endif
