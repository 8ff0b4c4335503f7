/*
 * Reads uncompressed, strip-based TIFF files one image directory at a time, behind a C interface
 * over stdio. Opening checks the header, notes the file size and reads the first directory. Each
 * directory's entries are decoded into the shared reader state, from which the getters answer and
 * the sample and frame functions locate the strips. Moving to the next frame discards the previous
 * one's fields and arrays, so data must be fetched before advancing. Failures are kept in the
 * state as a flag and a text, and directory offsets already read are remembered so that a looping
 * chain ends.
 */
#include "files/small_tiff_reader.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kNoMoreImages[] = "no more images in TIF file";
const char kMixedSampleSizes[] =
    "this library does not support different sample sizes in a single frame";
const char kCompression[] = "the compression of the file is not supported by this library";
const char kTiled[] = "tiled images are not supported by this library";
const char kOrientation[] = "only standard TIFF orientations are supported by this library";
const char kPalette[] = "palette-coloured images are not supported by this library";
const char kNoImage[] = "the current frame does not contain images";
const char kBitDepth[] = "this library only support 8,16,32 and 64 bits per sample";
const char kNotRecognized[] = "TIFF format not recognized";
const char kShortStrip[] = "SmallTiffReader was unable to read all necessary data from the strip!";
const char kStripCountsDiffer[] =
    "the frame has %u strip offsets but %u strip byte counts; only %u strips are read";
const char kChainLoops[] =
    "the chain of image directories returns to the directory at offset %u, which was read "
    "already";
const char kDirectoryPastEnd[] = "the image directory reaches beyond the end of the file";
const char kNoSuchSample[] = "the frame has no sample %u";
const char kFrameTooLarge[] = "the frame holds more samples than the file";
const char kPlanarUnsupported[] = "the planar configuration %u is not supported by this library";
const char kFewerSamples[] = "the strips of the frame hold fewer samples than its size";
const char kStripsPastEnd[] = "the strips of the frame claim more bytes than the file holds";
const char kBufferTooSmall[] = "the buffer is too small for the frame data";
const char kNoBuffer[] = "no buffer was given";
const char kOutOfMemory[] = "out of memory";

// Tag numbers of the TIFF standard. Of the tile tags just the two ends of the range are named,
// because isStoredTag accepts whatever lies between them.
enum Tag : uint16_t {
    TagImageWidth = 256,
    TagImageLength = 257,
    TagBitsPerSample = 258,
    TagCompression = 259,
    TagPhotometric = 262,
    TagFillOrder = 266,
    TagImageDescription = 270,
    TagStripOffsets = 273,
    TagOrientation = 274,
    TagSamplesPerPixel = 277,
    TagRowsPerStrip = 278,
    TagStripByteCounts = 279,
    TagXResolution = 282,
    TagYResolution = 283,
    TagPlanarConfiguration = 284,
    TagResolutionUnit = 296,
    TagTileWidth = 322,
    TagTileByteCounts = 325,
    TagSampleFormat = 339,
};

constexpr uint32_t kPhotometricPalette = 3;
// Two bytes of tag, two of type, four of count and four holding either the values or their file
// offset.
constexpr uint64_t kEntrySize = 12;

// The flag stays set until a data function clears it, and a later error replaces the text of an
// earlier one. Text longer than lastError is cut off. The message is a printf format, so a literal
// percent sign in it must be doubled.
void setError(SmallTiffReaderState* r, const char* format, ...) {
    r->wasError = 1;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(r->lastError, sizeof r->lastError, format, arguments);
    va_end(arguments);
}

// Built from single bytes, so the result depends on the file's order alone: the bytes 01 02 give
// 258 in a big-endian file and 513 in a little-endian one.
uint16_t toHost16(const SmallTiffReaderState* r, const uint8_t* b) {
    if (r->fileByteOrder == SMALLTIFFREADER_BIG_ENDIAN)
        return static_cast<uint16_t>(b[0] << 8 | b[1]);
    return static_cast<uint16_t>(b[1] << 8 | b[0]);
}

uint32_t toHost32(const SmallTiffReaderState* r, const uint8_t* b) {
    if (r->fileByteOrder == SMALLTIFFREADER_BIG_ENDIAN) {
        // Each byte is widened before the shift; as a plain int, a top byte of 128 or more would
        // be shifted into the sign bit.
        return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    }
    return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
}

// Reads `count` bytes at `offset`; the number of bytes read.
uint64_t readAt(SmallTiffReaderState* r, uint64_t offset, void* buffer, uint64_t count) {
    // An empty read neither seeks nor touches the buffer, so the buffer may be null here.
    if (count == 0) return 0;
    if (SmallTiffReader_fseek_set(r, offset) != 0) return 0;
    // With an element size of 1 the result counts bytes, which lets callers see how much of a
    // short read arrived.
    return SmallTiffReader_fread(r, buffer, 1, count);
}

bool readExactly(SmallTiffReaderState* r, uint64_t offset, void* buffer, uint64_t count) {
    return readAt(r, offset, buffer, count) == count;
}

// True when [offset, offset + size) lies inside the file.
bool insideFile(const SmallTiffReaderState* r, uint64_t offset, uint64_t size) {
    // Subtracting instead of adding keeps a huge size from wrapping round. In a file of 100 bytes,
    // offset 90 passes with size 10 and fails with size 11.
    return offset <= r->fileSize && size <= r->fileSize - offset;
}

// ---- the set of directory offsets already read ----

uint32_t slotOf(uint32_t value, uint32_t capacity) {
    // The mask works as a modulo just because the capacity is a power of two. The multiplication
    // wraps at 32 bits by design.
    return (value * 2654435761u) & (capacity - 1);
}

// 1 when added, 0 when already present, -1 when memory ran out.
int offsetSetInsert(SmallTiffReaderOffsetSet* set, uint32_t value) {
    // Zero marks a free slot, so the value 0 cannot be stored; both callers stop at offset 0
    // before they insert. The probe ends because at least half of the slots are free.
    if (set->capacity != 0) {
        for (uint32_t i = slotOf(value, set->capacity);; i = (i + 1) & (set->capacity - 1)) {
            if (set->table[i] == value) return 0;
            if (set->table[i] == 0) break;
        }
    }
    // Grows before the table would be more than half full: 16 slots take eight offsets, and the
    // ninth gives 18 > 16 and doubles the table to 32.
    if ((uint64_t{set->count} + 1) * 2 > set->capacity) {
        // Stops at 2^30 slots, well before doubling could overflow 32 bits.
        if (set->capacity > (UINT32_MAX >> 2)) return -1;
        const uint32_t capacity = set->capacity == 0 ? 16 : set->capacity * 2;
        // Zeroed memory is an empty table. The old table stays in place until the new one is
        // filled, so a failed allocation leaves the set as it was.
        auto* table = static_cast<uint32_t*>(calloc(capacity, sizeof(uint32_t)));
        if (!table) return -1;
        for (uint32_t i = 0; i < set->capacity; ++i) {
            const uint32_t old = set->table[i];
            if (old == 0) continue;
            // A value's slot depends on the capacity, so each offset has to be placed anew.
            uint32_t j = slotOf(old, capacity);
            while (table[j] != 0) j = (j + 1) & (capacity - 1);
            table[j] = old;
        }
        free(set->table);
        set->table = table;
        set->capacity = capacity;
    }
    // Searched again from the start, since the table may just have been replaced by a larger one.
    uint32_t i = slotOf(value, set->capacity);
    while (set->table[i] != 0) i = (i + 1) & (set->capacity - 1);
    set->table[i] = value;
    ++set->count;
    return 1;
}

// The cleared set can be used again, because a capacity of 0 makes the next insertion allocate.
void offsetSetClear(SmallTiffReaderOffsetSet* set) {
    free(set->table);
    set->table = nullptr;
    set->capacity = 0;
    set->count = 0;
}

// ---- the current frame ----

void resetFrame(SmallTiffReaderState* r) {
    // The pointers must be null or owned here, which is why a new reader has to be zeroed first.
    // The file, the directory chain and the error state are left alone.
    free(r->stripOffsets);
    free(r->stripByteCounts);
    free(r->description);
    r->width = 0;
    r->height = 0;
    // The values from here on stand for entries that a directory leaves out; 1 means uncompressed.
    r->compression = 1;
    r->rowsPerStrip = 0;
    r->stripOffsets = nullptr;
    r->stripByteCounts = nullptr;
    r->stripCount = 0;
    r->stripOffsetCount = 0;
    r->stripByteCountCount = 0;
    r->samplesPerPixel = 1;
    // No depth is assumed: without its entry the frame keeps 0, which getSampleData refuses.
    r->bitsPerSample = 0;
    r->planarConfiguration = 1;
    r->sampleFormat = 1;
    r->imageLength = 0;
    r->orientation = 1;
    r->fillOrder = 1;
    r->photometricInterpretation = 1;
    r->isTiled = 0;
    r->xResolution = 1.0f;
    r->yResolution = 1.0f;
    r->resolutionUnit = 1;
    r->description = nullptr;
}

// The values of one directory entry, each held as a 32-bit number; owned.
struct EntryValues {
    // Freed by readEntry, unless storeEntry hands the array to the frame and sets this pointer to
    // null.
    uint32_t* values = nullptr;
    uint32_t count = 0;
    // An entry without values therefore stores 0 in its field instead of leaving the default from
    // resetFrame.
    uint32_t first() const { return count > 0 ? values[0] : 0; }
};

// Fetches the values of an entry, inline or from their offset. Values that
// would lie beyond the file are not read: the entry then has none.
EntryValues fetchValues(SmallTiffReaderState* r, uint16_t type, uint32_t count,
                        const uint8_t* inlineBytes) {
    EntryValues out;
    uint64_t elementSize = 0;
    uint64_t valueCount = count;
    bool isInline = false;
    // The TIFF types byte, ASCII, short, long and rational. Values are inline when they fit in the
    // entry's last four bytes: two shorts do, while three shorts lie at an offset. A rational
    // takes eight bytes and is never inline.
    switch (type) {
        case 1:
        case 2:
            elementSize = 1;
            isInline = count <= 4;
            break;
        case 3:
            elementSize = 2;
            isInline = count <= 2;
            break;
        case 4:
            elementSize = 4;
            isInline = count <= 1;
            break;
        case 5:
            elementSize = 4;
            valueCount = uint64_t{count} * 2;  // numerator and denominator pairs
            break;
        default:
            // Other types yield one value, the entry's last four bytes as a number, whatever the
            // count says. It is allocated like the rest so that the caller can free it in the same
            // way.
            out.values = static_cast<uint32_t*>(malloc(sizeof(uint32_t)));
            if (!out.values) {
                setError(r, kOutOfMemory);
                return out;
            }
            out.values[0] = toHost32(r, inlineBytes);
            out.count = 1;
            return out;
    }
    if (valueCount == 0) return out;
    // The count is below 2^32 and an element takes at most eight bytes, so the product fits in 64
    // bits.
    const uint64_t bytes = valueCount * elementSize;
    const uint8_t* source = inlineBytes;
    uint8_t* fetched = nullptr;
    if (!isInline) {
        const uint32_t offset = toHost32(r, inlineBytes);
        // Checked before allocating, so that a damaged count cannot demand more bytes than the
        // file holds.
        if (!insideFile(r, offset, bytes)) return out;
        fetched = static_cast<uint8_t*>(malloc(bytes));
        if (!fetched) {
            setError(r, kOutOfMemory);
            return out;
        }
        // After a failed or short read all values become 0, so no uninitialised bytes are turned
        // into numbers.
        if (!readExactly(r, offset, fetched, bytes)) memset(fetched, 0, bytes);
        source = fetched;
    }
    out.values = static_cast<uint32_t*>(malloc(valueCount * sizeof(uint32_t)));
    if (!out.values) {
        setError(r, kOutOfMemory);
        free(fetched);
        return out;
    }
    for (uint64_t i = 0; i < valueCount; ++i) {
        const uint8_t* at = source + i * elementSize;
        out.values[i] = elementSize == 1   ? at[0]
                        : elementSize == 2 ? toHost16(r, at)
                                           : toHost32(r, at);
    }
    out.count = static_cast<uint32_t>(valueCount);
    free(fetched);
    return out;
}

// Asked before the values are fetched, so entries of no interest cost neither a seek nor memory.
bool isStoredTag(uint16_t tag) {
    switch (tag) {
        case TagImageWidth:
        case TagImageLength:
        case TagBitsPerSample:
        case TagCompression:
        case TagPhotometric:
        case TagFillOrder:
        case TagImageDescription:
        case TagStripOffsets:
        case TagOrientation:
        case TagSamplesPerPixel:
        case TagRowsPerStrip:
        case TagStripByteCounts:
        case TagXResolution:
        case TagYResolution:
        case TagPlanarConfiguration:
        case TagResolutionUnit:
        case TagSampleFormat:
            return true;
        default:
            return tag >= TagTileWidth && tag <= TagTileByteCounts;
    }
}

// A rational as float; a zero denominator keeps the previous value.
void storeRational(const EntryValues& v, float* target) {
    // A lone value has no denominator and is treated like a zero one. For example 300/1 stores
    // 300, while 72/0 leaves the 1.0 set by resetFrame.
    const uint32_t denominator = v.count >= 2 ? v.values[1] : 0;
    // Divided as double, because a float cannot hold every 32-bit numerator exactly.
    if (denominator != 0) *target = static_cast<float>(double(v.values[0]) / denominator);
}

void storeDescription(SmallTiffReaderState* r, const EntryValues& v) {
    // A directory may repeat the tag; the later text then replaces the earlier one.
    free(r->description);
    r->description = nullptr;
    if (v.count == 0) return;
    // The extra zero byte ends the string even when the file's text has no terminator. The sum is
    // made in 64 bits so that it cannot wrap.
    r->description = static_cast<char*>(calloc(uint64_t{v.count} + 1, 1));
    if (!r->description) {
        setError(r, kOutOfMemory);
        return;
    }
    for (uint32_t i = 0; i < v.count; ++i) r->description[i] = static_cast<char>(v.values[i]);
}

// Stores an entry's values into the frame; takes the array when it keeps it.
void storeEntry(SmallTiffReaderState* r, uint16_t tag, EntryValues& v) {
    switch (tag) {
        case TagImageWidth:
            r->width = v.first();
            break;
        case TagImageLength:
            r->imageLength = v.first();
            break;
        case TagBitsPerSample:
            r->bitsPerSample = static_cast<uint16_t>(v.first());
            // The first value stands for all samples: 8, 8, 8 stores 8. With 8, 8, 16 the stored
            // depth is also 8, but the error is set.
            for (uint32_t i = 1; i < v.count; ++i) {
                if (v.values[i] != v.values[0]) {
                    setError(r, kMixedSampleSizes);
                    break;
                }
            }
            break;
        case TagCompression:
            r->compression = static_cast<uint16_t>(v.first());
            break;
        case TagPhotometric:
            r->photometricInterpretation = v.first();
            break;
        case TagFillOrder:
            r->fillOrder = static_cast<uint8_t>(v.first());
            break;
        case TagImageDescription:
            storeDescription(r, v);
            break;
        case TagStripOffsets:
            // Releases the array of an earlier entry with the same tag.
            free(r->stripOffsets);
            r->stripOffsets = v.values;
            r->stripOffsetCount = v.count;
            // The frame owns the array now; without this the free in readEntry would leave it
            // dangling.
            v.values = nullptr;
            break;
        case TagOrientation:
            r->orientation = static_cast<uint8_t>(v.first());
            break;
        case TagSamplesPerPixel:
            r->samplesPerPixel = static_cast<uint16_t>(v.first());
            break;
        case TagRowsPerStrip:
            r->rowsPerStrip = v.first();
            break;
        case TagStripByteCounts:
            free(r->stripByteCounts);
            r->stripByteCounts = v.values;
            r->stripByteCountCount = v.count;
            v.values = nullptr;
            break;
        case TagXResolution:
            storeRational(v, &r->xResolution);
            break;
        case TagYResolution:
            storeRational(v, &r->yResolution);
            break;
        case TagPlanarConfiguration:
            r->planarConfiguration = static_cast<uint16_t>(v.first());
            break;
        case TagResolutionUnit:
            r->resolutionUnit = static_cast<uint16_t>(v.first());
            break;
        case TagSampleFormat:
            r->sampleFormat = static_cast<uint16_t>(v.first());
            break;
        default:
            // Tags other than the tile tags were filtered out by isStoredTag, so reaching this
            // case means that the image is tiled.
            r->isTiled = 1;
            break;
    }
}

void readEntry(SmallTiffReaderState* r, const uint8_t* entry) {
    const uint16_t tag = toHost16(r, entry);
    if (!isStoredTag(tag)) return;
    const uint16_t type = toHost16(r, entry + 2);
    const uint32_t count = toHost32(r, entry + 4);
    EntryValues values = fetchValues(r, type, count, entry + 8);
    storeEntry(r, tag, values);
    // Frees nothing for the strip arrays, whose pointer storeEntry has cleared.
    free(values.values);
}

// Strips are read up to the shorter of the two arrays; a difference is an error.
void settleStripCount(SmallTiffReaderState* r) {
    // A missing array counts as 0, which leaves the frame without strips. Ten offsets with eight
    // byte counts give eight strips.
    const uint32_t offsets = r->stripOffsets ? r->stripOffsetCount : 0;
    const uint32_t counts = r->stripByteCounts ? r->stripByteCountCount : 0;
    r->stripCount = offsets < counts ? offsets : counts;
}

bool stripCountsDiffer(const SmallTiffReaderState* r) {
    // A missing array is not a difference; hasStrips deals with that case.
    return r->stripOffsetCount != 0 && r->stripByteCountCount != 0 &&
           r->stripOffsetCount != r->stripByteCountCount;
}

// Called when the directory is read and again by the data functions, because those clear the error
// flag before they start.
void reportStripCountsDiffer(SmallTiffReaderState* r) {
    if (stripCountsDiffer(r)) {
        setError(r, kStripCountsDiffer, r->stripOffsetCount, r->stripByteCountCount, r->stripCount);
    }
}

bool hasStrips(const SmallTiffReaderState* r) {
    // Once this holds, both arrays may be indexed by any number below stripCount.
    return r->stripCount != 0 && r->stripOffsets && r->stripByteCounts;
}

// ---- sample data ----

// The refusals of getSampleData, in the order they are checked.
bool sampleDataRefused(SmallTiffReaderState* r) {
    // The first match decides the message: a compressed file that is also tiled reports its
    // compression.
    if (r->compression != 1) {
        setError(r, kCompression);
    } else if (r->isTiled) {
        setError(r, kTiled);
    } else if (r->orientation != 1) {
        setError(r, kOrientation);
    } else if (r->photometricInterpretation == kPhotometricPalette) {
        setError(r, kPalette);
    } else if (r->width == 0 || r->height == 0) {
        setError(r, kNoImage);
    } else if (r->bitsPerSample != 8 && r->bitsPerSample != 16 && r->bitsPerSample != 32 &&
               r->bitsPerSample != 64) {
        // With just these depths, bitsPerSample / 8 is exact and gives one of the sizes that
        // gather handles.
        setError(r, kBitDepth);
    } else {
        return false;
    }
    return true;
}

// One channel stored on its own: a range of the concatenated strips. The
// number of channel bytes covered.
uint64_t readChannelRange(SmallTiffReaderState* r, uint8_t* out, uint64_t start, uint64_t end) {
    uint64_t covered = 0;
    // Position of the current strip within the strips laid end to end. With two strips of 100
    // bytes and the range 150 to 200, the second strip has t = 100, so 50 bytes are read from 50
    // bytes into it and stored at the start of out.
    uint64_t t = 0;
    for (uint32_t i = 0; i < r->stripCount && t < end; ++i) {
        const uint64_t u = r->stripByteCounts[i];
        uint64_t from = 0, to = 0;
        if (SmallTiffReader_doRangesOverlap(t, t + u, start, end, &from, &to)) {
            const uint64_t length = to - from;
            const uint64_t got =
                readAt(r, uint64_t{r->stripOffsets[i]} + (from - t), out + (from - start), length);
            if (got < length) setError(r, kShortStrip);
            // Counts the bytes the strips claim for the range, not those read; a short read shows
            // in the error flag instead.
            covered += length;
        }
        t += u;
    }
    return covered;
}

// Copies `count` samples of `Bytes` bytes that lie `stride` bytes apart; a
// constant `Stride` (the common pixel sizes) lets the compiler vectorise.
template <int Bytes, int Stride>
void copySamples(const uint8_t* from, uint64_t stride, uint8_t* out, uint64_t count) {
    // A Stride of 0 stands for a distance known only at run time.
    const uint64_t step = Stride != 0 ? Stride : stride;
    for (uint64_t i = 0; i < count; ++i) memcpy(out + i * Bytes, from + i * step, Bytes);
}

template <int Bytes>
void copyStrided(const uint8_t* from, uint64_t stride, uint8_t* out, uint64_t count) {
    // Picks the copy loop for two, three or four samples per pixel. For instance 16-bit samples in
    // threes have a stride of 6, which is 3 * Bytes.
    switch (stride) {
        case 2 * Bytes:
            return copySamples<Bytes, 2 * Bytes>(from, stride, out, count);
        case 3 * Bytes:
            return copySamples<Bytes, 3 * Bytes>(from, stride, out, count);
        case 4 * Bytes:
            return copySamples<Bytes, 4 * Bytes>(from, stride, out, count);
        default:
            return copySamples<Bytes, 0>(from, stride, out, count);
    }
}

// Takes the channel's samples of one strip of `length` bytes: from byte
// `first` on, every `stride` bytes, whole samples only, at most `room`. The
// number taken.
uint64_t gather(int bytes, const uint8_t* strip, uint64_t length, uint64_t first, uint64_t stride,
                uint8_t* out, uint64_t room) {
    // A strip too short for a single sample gives none; without this test the subtraction below
    // would wrap.
    if (length < first + bytes) return 0;
    // Counts the samples that fit completely. With 12 bytes, one-byte samples, first 1 and stride
    // 3 this is 10 / 3 + 1 = 4, namely the bytes 1, 4, 7 and 10.
    const uint64_t count = SmallTiffReader_min(room, (length - first - bytes) / stride + 1);
    const uint8_t* from = strip + first;
    switch (bytes) {
        case 1:
            copyStrided<1>(from, stride, out, count);
            break;
        case 2:
            copyStrided<2>(from, stride, out, count);
            break;
        case 4:
            copyStrided<4>(from, stride, out, count);
            break;
        default:
            copyStrided<8>(from, stride, out, count);
            break;
    }
    return count;
}

// Strips that follow each other in the file are read together, up to about
// this many bytes at a time (one strip at least, however long).
constexpr uint64_t kReadChunk = uint64_t{1} << 20;

// The strips [first, end) that are read with strip `first`, and their bytes.
uint32_t stripRunEnd(const SmallTiffReaderState* r, uint32_t first, uint64_t* bytes) {
    const uint64_t start = r->stripOffsets[first];
    uint64_t total = r->stripByteCounts[first];
    uint32_t end = first + 1;
    // A strip joins when it starts exactly where the run ends and the total stays within
    // kReadChunk. Adjacent strips of 300 KiB are read in threes, since a fourth would make 1200
    // KiB.
    while (end < r->stripCount && r->stripOffsets[end] == start + total &&
           total + r->stripByteCounts[end] <= kReadChunk) {
        total += r->stripByteCounts[end++];
    }
    *bytes = total;
    return end;
}

// One channel of interleaved samples: the strips are read whole and their
// samples of the channel taken, at most `samples` of them in all. The
// number of samples taken.
uint64_t readInterleavedChannel(SmallTiffReaderState* r, uint8_t* out, uint16_t sample,
                                uint64_t samples) {
    const int bytes = r->bitsPerSample / 8;
    const uint64_t stride = uint64_t(bytes) * r->samplesPerPixel;
    // Applied afresh in each strip, so a strip has to begin with a whole pixel. For 16-bit samples
    // in threes, sample 1 starts at byte 2 and repeats every 6 bytes.
    const uint64_t first = uint64_t(bytes) * sample;
    uint8_t* work = nullptr;
    uint64_t capacity = 0;
    uint64_t taken = 0;
    for (uint32_t i = 0; i < r->stripCount && taken < samples;) {
        uint64_t runBytes = 0;
        const uint32_t end = stripRunEnd(r, i, &runBytes);
        const uint64_t offset = r->stripOffsets[i];
        // Cut to what the file holds, so that overstated byte counts cannot inflate the work
        // buffer.
        const uint64_t inFile =
            offset < r->fileSize ? SmallTiffReader_min(runBytes, r->fileSize - offset) : 0;
        if (inFile > capacity) {
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated, and that is still freed at the end.
            auto* grown = static_cast<uint8_t*>(realloc(work, inFile));
            if (!grown) {
                setError(r, kOutOfMemory);
                break;
            }
            work = grown;
            capacity = inFile;
        }
        const uint64_t got = readAt(r, offset, work, inFile);
        for (uint64_t at = 0; i < end && taken < samples; ++i) {
            const uint64_t count = r->stripByteCounts[i];
            // The part of this strip that really arrived. If a run of two 100-byte strips delivers
            // 150 bytes, the first has 100 and the second 50, which is reported as short.
            const uint64_t have = got > at ? SmallTiffReader_min(count, got - at) : 0;
            if (have < count) setError(r, kShortStrip);
            if (have > 0) {
                // The remaining room is passed along, so surplus strip data is not written past
                // the requested samples.
                taken += gather(bytes, work + at, have, first, stride, out + taken * bytes,
                                samples - taken);
            }
            at += count;
        }
        i = end;
    }
    free(work);
    return taken;
}

void swapSamples(uint8_t* data, uint64_t samples, int bytes) {
    for (uint64_t i = 0; i < samples; ++i) {
        uint8_t* s = data + i * bytes;
        // Swaps from both ends towards the middle: for four bytes 0 with 3, then 1 with 2.
        for (int a = 0, b = bytes - 1; a < b; ++a, --b) {
            const uint8_t keep = s[a];
            s[a] = s[b];
            s[b] = keep;
        }
    }
}

// Saves the file position on construction and restores it on destruction.
class PositionKeeper {
  public:
    explicit PositionKeeper(SmallTiffReaderState* r) : m_r(r) {
        // Remembers whether saving worked, so that the destructor does not restore a position that
        // was never obtained.
        m_saved = SmallTiffReader_fgetpos(r, &m_position) == 0;
    }
    ~PositionKeeper() {
        if (m_saved) SmallTiffReader_fsetpos(m_r, &m_position);
    }
    // A copy would restore the position a second time, at some later moment.
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;

  private:
    SmallTiffReaderState* m_r;
    fpos_t m_position{};
    bool m_saved = false;
};

uint64_t stripByteSum(const SmallTiffReaderState* r) {
    // Fewer than 2^32 strips of less than 2^32 bytes each cannot overflow 64 bits.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < r->stripCount; ++i) sum += r->stripByteCounts[i];
    return sum;
}

}  // namespace

extern "C" {

// Returns null when the name is null, memory runs out, the file cannot be opened or the header is
// not TIFF. Trouble in the first directory still returns a reader, with its error flag set, so
// callers have to check both.
SmallTiffReaderState* SmallTiffReader_open(const char* filename) {
    if (!filename) return nullptr;
    auto* r = static_cast<SmallTiffReaderState*>(calloc(1, sizeof(SmallTiffReaderState)));
    if (!r) return nullptr;
    resetFrame(r);
    r->systemByteOrder = SmallTiffReader_byteOrder();
    if (!SmallTiffReader_fopen(r, filename)) {
        free(r);
        return nullptr;
    }
    if (fseek(r->file, 0, SEEK_END) == 0) {
        const long size = ftell(r->file);
        // A failed ftell gives 0, which the test below rejects. The later bounds checks rest on
        // this size.
        r->fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    uint8_t header[8];
    bool valid = r->fileSize != 0 && readExactly(r, 0, header, sizeof header);
    if (valid) {
        if (header[0] == 'I' && header[1] == 'I') {
            r->fileByteOrder = SMALLTIFFREADER_LITTLE_ENDIAN;
        } else if (header[0] == 'M' && header[1] == 'M') {
            r->fileByteOrder = SMALLTIFFREADER_BIG_ENDIAN;
        } else {
            valid = false;
        }
    }
    // The magic number can be read once the byte order is known: it is stored as 2A 00 after II
    // and as 00 2A after MM.
    if (valid) valid = toHost16(r, header + 2) == 42;
    if (!valid) {
        // No directory has been read yet, so there are no frame arrays or offsets to release.
        SmallTiffReader_fclose(r);
        free(r);
        return nullptr;
    }
    // Kept for countFrames, which starts from here, while nextIFD moves on with each frame.
    r->firstIFD = toHost32(r, header + 4);
    r->nextIFD = r->firstIFD;
    SmallTiffReader_readNextFrame(r);
    return r;
}

// The texts from getLastError and getImageDescription live in the reader, so those pointers end
// here too. The reader itself is freed last because the steps before it still use it.
void SmallTiffReader_close(SmallTiffReaderState* reader) {
    if (!reader) return;
    resetFrame(reader);
    offsetSetClear(&reader->visitedIFDs);
    SmallTiffReader_fclose(reader);
    free(reader);
}

const char* SmallTiffReader_getLastError(const SmallTiffReaderState* reader) {
    // Clearing the error flag does not empty this text, so it describes a current error just when
    // wasError says so.
    return reader ? reader->lastError : nullptr;
}

int SmallTiffReader_wasError(const SmallTiffReaderState* reader) {
    // A null reader counts as an error, in agreement with success returning 0 for it.
    return reader ? reader->wasError : 1;
}

int SmallTiffReader_success(const SmallTiffReaderState* reader) {
    return reader && !reader->wasError ? 1 : 0;
}

int SmallTiffReader_hasNext(const SmallTiffReaderState* reader) {
    // Says merely that the next offset lies in the file; reading that directory can still fail,
    // for example when the chain loops.
    return reader && reader->nextIFD != 0 && reader->nextIFD < reader->fileSize ? 1 : 0;
}

// A result of 1 means that a directory was attempted, not that it was read well. The error flag
// tells the latter.
int SmallTiffReader_readNext(SmallTiffReaderState* reader) {
    if (!SmallTiffReader_hasNext(reader)) return 0;
    SmallTiffReader_readNextFrame(reader);
    return 1;
}

void SmallTiffReader_readNextFrame(SmallTiffReaderState* r) {
    if (!r) return;
    resetFrame(r);
    // Held in 64 bits so that the additions below cannot wrap for offsets near 2^32.
    const uint64_t ifd = r->nextIFD;
    // A directory that cannot be read ends the chain, so hasNext turns false.
    r->nextIFD = 0;
    if (ifd == 0 || ifd + 2 >= r->fileSize) {
        setError(r, kNoMoreImages);
        return;
    }
    // Offsets stay in the set for the reader's lifetime. On a repeat nextIFD is already 0, so a
    // caller looping on hasNext stops.
    const int added = offsetSetInsert(&r->visitedIFDs, static_cast<uint32_t>(ifd));
    if (added <= 0) {
        if (added == 0) {
            setError(r, kChainLoops, static_cast<unsigned>(ifd));
        } else {
            setError(r, kOutOfMemory);
        }
        return;
    }
    uint8_t countBytes[2];
    if (!readExactly(r, ifd, countBytes, 2)) {
        setError(r, kNoMoreImages);
        return;
    }
    const uint16_t entries = toHost16(r, countBytes);
    bool complete = true;
    for (uint32_t i = 0; i < entries; ++i) {
        // For a directory at offset 8 the entries start at 10, 22, 34 and so on; with three
        // entries the link to the next directory is at 46.
        const uint64_t at = ifd + 2 + kEntrySize * i;
        uint8_t entry[kEntrySize];
        if (!insideFile(r, at, kEntrySize) || !readExactly(r, at, entry, kEntrySize)) {
            setError(r, kDirectoryPastEnd);
            // The entries decoded so far are kept, but the link is not followed, because its place
            // lies beyond the entry that could not be read.
            complete = false;
            break;
        }
        readEntry(r, entry);
    }
    // Set after the loop, so a frame whose directory could not be started keeps a height of 0.
    r->height = r->imageLength;
    // Has to wait for the last entry, since either of the two strip arrays may come first.
    settleStripCount(r);
    reportStripCountsDiffer(r);
    uint8_t next[4];
    const uint64_t nextAt = ifd + 2 + kEntrySize * entries;
    if (complete && insideFile(r, nextAt, 4) && readExactly(r, nextAt, next, 4)) {
        r->nextIFD = toHost32(r, next);
    }
}

// Walks the chain from the first directory with a set of its own, so the current frame and the
// offsets the reader has visited stay as they are. A loop or lack of memory does set the reader's
// error.
uint32_t SmallTiffReader_countFrames(SmallTiffReaderState* r) {
    if (!r) return 0;
    PositionKeeper keeper(r);
    SmallTiffReaderOffsetSet seen{};
    uint32_t frames = 0;
    uint64_t offset = r->firstIFD;
    while (offset != 0 && offset + 2 < r->fileSize) {
        const int added = offsetSetInsert(&seen, static_cast<uint32_t>(offset));
        if (added <= 0) {
            if (added == 0) {
                setError(r, kChainLoops, static_cast<unsigned>(offset));
            } else {
                setError(r, kOutOfMemory);
            }
            break;
        }
        // Counted before its contents are read, so a directory with a broken entry count or link
        // is still included.
        ++frames;
        uint8_t bytes[4];
        if (!readExactly(r, offset, bytes, 2)) break;
        const uint64_t nextAt = offset + 2 + kEntrySize * toHost16(r, bytes);
        // A link that cannot be read ends the walk like a link of 0.
        offset = readExactly(r, nextAt, bytes, 4) ? toHost32(r, bytes) : 0;
    }
    offsetSetClear(&seen);
    return frames;
}

uint32_t SmallTiffReader_getWidth(const SmallTiffReaderState* reader) {
    return reader ? reader->width : 0;
}

uint32_t SmallTiffReader_getHeight(const SmallTiffReaderState* reader) {
    return reader ? reader->height : 0;
}

uint16_t SmallTiffReader_getBitsPerSample(const SmallTiffReaderState* reader) {
    return reader ? reader->bitsPerSample : 0;
}

uint16_t SmallTiffReader_getSamplesPerPixel(const SmallTiffReaderState* reader) {
    return reader ? reader->samplesPerPixel : 0;
}

uint16_t SmallTiffReader_getSampleFormat(const SmallTiffReaderState* reader) {
    return reader ? reader->sampleFormat : 0;
}

float SmallTiffReader_getXResolution(const SmallTiffReaderState* reader) {
    return reader ? reader->xResolution : 0.0f;
}

float SmallTiffReader_getYResolution(const SmallTiffReaderState* reader) {
    return reader ? reader->yResolution : 0.0f;
}

uint16_t SmallTiffReader_getResolutionUnit(const SmallTiffReaderState* reader) {
    // A null reader gives 2, the TIFF code for inches, whereas a frame without the entry has 1.
    return reader ? reader->resolutionUnit : 2;
}

const char* SmallTiffReader_getImageDescription(const SmallTiffReaderState* reader) {
    // Valid until the next frame is read or the reader is closed, as both free the description.
    return reader && reader->description ? reader->description : "";
}

// Writes one channel of the frame, width times height samples, in the system's byte order. No
// buffer size is passed, so the caller must provide room for samples * bytes. The refusals are
// checked first; the channel is then read as a plane or picked out of interleaved pixels.
int SmallTiffReader_getSampleData(SmallTiffReaderState* r, void* buffer, uint16_t sample) {
    if (!r) return 0;
    if (sampleDataRefused(r)) return 0;
    PositionKeeper keeper(r);
    // Cleared after the refusals, which set an error of their own, so that the result reflects
    // this call alone.
    r->wasError = 0;
    if (!hasStrips(r)) {
        setError(r, kNotRecognized);
        return 0;
    }
    if (!buffer) {
        setError(r, kNoBuffer);
        return 0;
    }
    if (sample >= r->samplesPerPixel) {
        setError(r, kNoSuchSample, static_cast<unsigned>(sample));
        return 0;
    }
    const int bytes = r->bitsPerSample / 8;
    const uint64_t samples = uint64_t{r->width} * r->height;
    // Uncompressed samples must all be in the file; this also bounds every
    // product below.
    if (samples > r->fileSize / bytes) {
        setError(r, kFrameTooLarge);
        return 0;
    }
    reportStripCountsDiffer(r);
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t channelBytes = samples * bytes;
    uint64_t delivered = 0;  // samples
    // With one sample per pixel both layouts are the same, so the planar value does not matter.
    // Separate planes follow each other: for 100 by 100 one-byte samples, sample 2 covers the
    // bytes 20000 to 30000.
    if (r->samplesPerPixel == 1 || r->planarConfiguration == 2) {
        uint64_t start = 0;
        if (__builtin_mul_overflow(channelBytes, uint64_t{sample}, &start) ||
            start > UINT64_MAX - channelBytes) {
            setError(r, kFrameTooLarge);
            return 0;
        }
        delivered = readChannelRange(r, out, start, start + channelBytes) / bytes;
    } else if (r->planarConfiguration == 1) {
        delivered = readInterleavedChannel(r, out, sample, samples);
    } else {
        setError(r, kPlanarUnsupported, static_cast<unsigned>(r->planarConfiguration));
        return 0;
    }
    // Leaves a more precise message, such as that of a short strip, in place.
    if (delivered < samples && !r->wasError) setError(r, kFewerSamples);
    // Done even after an error, so a partly filled buffer has its delivered samples in the
    // system's order. Single bytes have no order to change.
    if (r->fileByteOrder != r->systemByteOrder && bytes > 1) swapSamples(out, delivered, bytes);
    return r->wasError ? 0 : 1;
}

// Returns 0 both for a frame without strips and for strips that claim more than the file holds.
// Otherwise it is the buffer size that getFrameData asks for.
uint64_t SmallTiffReader_getFrameDataSize(const SmallTiffReaderState* r) {
    if (!r || !hasStrips(r)) return 0;
    const uint64_t sum = stripByteSum(r);
    return sum <= r->fileSize ? sum : 0;
}

// Copies the strips end to end as they are stored, so samples keep the file's byte order, unlike
// in getSampleData.
int SmallTiffReader_getFrameData(SmallTiffReaderState* r, void* buffer, uint64_t bufferSize) {
    if (!r) return 0;
    PositionKeeper keeper(r);
    r->wasError = 0;
    if (!hasStrips(r)) {
        setError(r, kNotRecognized);
        return 0;
    }
    reportStripCountsDiffer(r);
    // Frames with one sample per pixel or a layout other than interleaved leave the buffer
    // untouched; the result then depends just on the strip counts matching.
    if (r->samplesPerPixel < 2 || r->planarConfiguration != 1) return r->wasError ? 0 : 1;
    const uint64_t size = stripByteSum(r);
    if (size > r->fileSize) {
        setError(r, kStripsPastEnd);
        return 0;
    }
    if (size > bufferSize || (size > 0 && !buffer)) {
        setError(r, kBufferTooSmall);
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t position = 0;
    for (uint32_t i = 0; i < r->stripCount;) {
        // Strips that follow each other in the file are read in one go.
        const uint64_t offset = r->stripOffsets[i];
        uint64_t count = r->stripByteCounts[i++];
        // No size limit is needed here, as the data goes straight into the caller's buffer. Strips
        // of 100 bytes at 8, 108 and 208 become one read of 300.
        while (i < r->stripCount && r->stripOffsets[i] == offset + count) {
            count += r->stripByteCounts[i++];
        }
        const uint64_t got = readAt(r, offset, out + position, count);
        if (got < count) {
            setError(r, kShortStrip);
            // The missing part becomes zeros, and position still advances by the full count, so
            // later strips keep their places.
            memset(out + position + got, 0, count - got);
        }
        position += count;
    }
    return r->wasError ? 0 : 1;
}

// A fixed answer, not a run-time test. It is stored when a reader is opened and decides whether
// getSampleData swaps bytes.
uint8_t SmallTiffReader_byteOrder(void) {
    return SMALLTIFFREADER_LITTLE_ENDIAN;
}

uint64_t SmallTiffReader_min(uint64_t a, uint64_t b) {
    return a < b ? a : b;
}

uint64_t SmallTiffReader_max(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

int SmallTiffReader_doRangesOverlap(uint64_t start1, uint64_t end1, uint64_t start2, uint64_t end2,
                                    uint64_t* overlapStart, uint64_t* overlapEnd) {
    // Two half-open ranges overlap when the span around both is shorter than their lengths added.
    // For 100 to 200 and 150 to 200 the span is 100 against 150, so they share 150 to 200. Ranges
    // that just touch do not overlap. Each start must not exceed its end, and the outputs are left
    // unwritten when there is no overlap.
    const uint64_t span = SmallTiffReader_max(end1, end2) - SmallTiffReader_min(start1, start2);
    if (span >= (end1 - start1) + (end2 - start2)) return 0;
    if (overlapStart) *overlapStart = SmallTiffReader_max(start1, start2);
    if (overlapEnd) *overlapEnd = SmallTiffReader_min(end1, end2);
    return 1;
}

int SmallTiffReader_memcpy_s(void* dest, uint64_t destSize, const void* src, uint64_t count) {
    // Nothing is copied on failure. With a count of 0 null pointers are accepted.
    if (count > destSize || (count > 0 && (!dest || !src))) return ERANGE;
    if (count > 0) memcpy(dest, src, count);
    return 0;
}

int SmallTiffReader_fopen(SmallTiffReaderState* reader, const char* filename) {
    if (!reader || !filename) return 0;
    // Binary mode keeps some platforms from translating line ends, which would spoil the byte
    // offsets.
    reader->file = fopen(filename, "rb");
    return reader->file ? 1 : 0;
}

void SmallTiffReader_fclose(SmallTiffReaderState* reader) {
    if (!reader || !reader->file) return;
    fclose(reader->file);
    // Makes a second close do nothing and lets the other file functions refuse instead of using a
    // closed stream.
    reader->file = nullptr;
}

int SmallTiffReader_fOK(const SmallTiffReaderState* reader) {
    return reader && reader->file ? 1 : 0;
}

int SmallTiffReader_fseek_set(SmallTiffReaderState* reader, uint64_t offset) {
    // fseek takes a long, so where that has 32 bits, offsets from 2 GiB on are refused rather than
    // cut off.
    if (!SmallTiffReader_fOK(reader) || offset > static_cast<uint64_t>(LONG_MAX)) return -1;
    return fseek(reader->file, static_cast<long>(offset), SEEK_SET);
}

int SmallTiffReader_fseek_cur(SmallTiffReaderState* reader, int64_t offset) {
    // The offset is signed, so both ends of the range of long are checked before the cast.
    if (!SmallTiffReader_fOK(reader) || offset > LONG_MAX || offset < LONG_MIN) return -1;
    return fseek(reader->file, static_cast<long>(offset), SEEK_CUR);
}

uint64_t SmallTiffReader_fread(SmallTiffReaderState* reader, void* buffer, uint64_t size,
                               uint64_t count) {
    if (!SmallTiffReader_fOK(reader) || !buffer) return 0;
    // The result counts whole elements of the given size, not bytes.
    return fread(buffer, size, count, reader->file);
}

// Returns 0 on success like the C function, and PositionKeeper relies on that to know whether
// there is a position to restore.
int SmallTiffReader_fgetpos(SmallTiffReaderState* reader, fpos_t* position) {
    if (!SmallTiffReader_fOK(reader) || !position) return -1;
    return fgetpos(reader->file, position);
}

int SmallTiffReader_fsetpos(SmallTiffReaderState* reader, const fpos_t* position) {
    if (!SmallTiffReader_fOK(reader) || !position) return -1;
    return fsetpos(reader->file, position);
}

}  // extern "C"
