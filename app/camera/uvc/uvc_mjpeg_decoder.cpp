/*
 * Decodes one JPEG at a time with libjpeg, in two steps on a single decompressor that lives in
 * Session: readHeader parses the header and arms the decoder, decode then writes the rows and
 * disarms it. The allocation methods of the library are swapped for Session's, so image-pool
 * requests land in an arena that is rewound when the library frees that pool. A fatal library
 * error jumps back to the setjmp of the method then running, which makes the frame fail instead of
 * ending the process.
 */
#include "camera/uvc/uvc_mjpeg_decoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <vector>

namespace {

// Every piece of an image's working memory starts on this boundary, and
// sample rows are padded to it, as the library's vector code expects.
constexpr size_t kAlign = 64;
constexpr size_t kFirstChunk = size_t{1} << 20;

// Rounds n up to a multiple of `to`: with 64, 65 gives 128 and 64 stays 64.
size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// The image pool's memory, handed out in order and taken back whole when
// the image is done: decoding the same kind of image again reuses it.
class ImageArena {
  public:
    // Moves a cursor through the chunks and adds a chunk when none from the current one on has
    // room. A request for 0 bytes still takes 64, so each piece has an address of its own. Null
    // means that the new chunk could not be allocated.
    void* take(size_t bytes) {
        bytes = roundUp(bytes ? bytes : 1, kAlign);
        while (m_current < m_chunks.size()) {
            Chunk& c = m_chunks[m_current];
            if (m_used + bytes <= c.size) {
                void* p = c.start + m_used;
                m_used += bytes;
                return p;
            }
            // What is left of this chunk goes unused until reset, because the cursor only moves
            // forward; pieces already handed out of it stay valid.
            ++m_current;
            m_used = 0;
        }
        // Each chunk is at least twice the one before: 1 MiB, then 2 MiB. A request for 5 MiB at
        // that point gets a chunk of exactly its size.
        const size_t last = m_chunks.empty() ? kFirstChunk : 2 * m_chunks.back().size;
        Chunk c;
        c.size = bytes > last ? bytes : last;
        c.memory.reset(new (std::nothrow) unsigned char[c.size + kAlign]);
        if (!c.memory) return nullptr;
        const auto address = reinterpret_cast<uintptr_t>(c.memory.get());
        // The kAlign extra bytes pay for this shift: an address 16 past a boundary moves up by 48,
        // and c.size bytes still fit behind it.
        c.start = c.memory.get() + (roundUp(address, kAlign) - address);
        m_chunks.push_back(std::move(c));
        m_current = m_chunks.size() - 1;
        m_used = bytes;
        return m_chunks.back().start;
    }
    // Keeps the chunks and rewinds the cursor, so every piece handed out before is up for reuse
    // and must not be touched again.
    void reset() {
        m_current = 0;
        m_used = 0;
    }

  private:
    struct Chunk {
        std::unique_ptr<unsigned char[]> memory;
        unsigned char* start = nullptr;
        size_t size = 0;
    };
    std::vector<Chunk> m_chunks;
    size_t m_current = 0;
    size_t m_used = 0;
};

struct ErrorExit {
    // Must stay the first member: onError casts the library's pointer to it back to the whole
    // ErrorExit.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The library requires that error_exit does not return. The jump runs no destructors, so the
// functions it leaves must hold no objects that need one.
[[noreturn]] void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1);
}

// Warnings (damaged or cut-short data the library repairs) are not printed.
void onMessage(j_common_ptr, int) {}
void onOutput(j_common_ptr) {}

}  // namespace

struct UvcMjpegDecoder::Session {
    jpeg_decompress_struct cinfo{};
    ErrorExit error{};
    ImageArena arena;
    // The library's own memory methods: the permanent pool stays theirs.
    jpeg_memory_mgr own{};
    std::vector<JSAMPROW> rows;
    bool created = false;
    bool headerRead = false;

    static Session& of(j_common_ptr cinfo) { return *static_cast<Session*>(cinfo->client_data); }

    static void* allocSmall(j_common_ptr cinfo, int pool, size_t bytes) {
        Session& s = of(cinfo);
        // Only image memory comes from the arena; permanent memory outlives a frame and would be
        // overwritten after a reset.
        if (pool != JPOOL_IMAGE) return s.own.alloc_small(cinfo, pool, bytes);
        void* p = s.arena.take(bytes);
        // The library does not expect null from its allocators, so a failure leaves through the
        // error jump.
        if (!p) cinfo->err->error_exit(cinfo);
        return p;
    }
    static void* allocLarge(j_common_ptr cinfo, int pool, size_t bytes) {
        Session& s = of(cinfo);
        if (pool != JPOOL_IMAGE) return s.own.alloc_large(cinfo, pool, bytes);
        return allocSmall(cinfo, pool, bytes);
    }
    static JSAMPARRAY allocRows(j_common_ptr cinfo, int pool, JDIMENSION samples,
                                JDIMENSION count) {
        Session& s = of(cinfo);
        if (pool != JPOOL_IMAGE) return s.own.alloc_sarray(cinfo, pool, samples, count);
        // Padding the stride puts every row on the boundary, not just the first: 100 samples of
        // one byte take 128.
        const size_t stride = roundUp(samples * sizeof(JSAMPLE), kAlign);
        auto rows = static_cast<JSAMPARRAY>(allocSmall(cinfo, pool, count * sizeof(JSAMPROW)));
        auto block = static_cast<JSAMPLE*>(allocSmall(cinfo, pool, stride * count));
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = block + stride * i;
        return rows;
    }
    static JBLOCKARRAY allocBlocks(j_common_ptr cinfo, int pool, JDIMENSION blocks,
                                   JDIMENSION count) {
        Session& s = of(cinfo);
        if (pool != JPOOL_IMAGE) return s.own.alloc_barray(cinfo, pool, blocks, count);
        const size_t stride = roundUp(blocks * sizeof(JBLOCK), kAlign);
        auto rows = static_cast<JBLOCKARRAY>(allocSmall(cinfo, pool, count * sizeof(JBLOCKROW)));
        auto block = static_cast<unsigned char*>(allocSmall(cinfo, pool, stride * count));
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JBLOCKROW>(block + stride * i);
        return rows;
    }
    // The library calls this when an image is finished or aborted. Its own pool is released as
    // well, since the memory methods not replaced here can still allocate from it.
    static void freePool(j_common_ptr cinfo, int pool) {
        Session& s = of(cinfo);
        if (pool == JPOOL_IMAGE) s.arena.reset();
        s.own.free_pool(cinfo, pool);
    }
};

UvcMjpegDecoder::UvcMjpegDecoder() : m(std::make_unique<Session>()) {
    jpeg_decompress_struct& cinfo = m->cinfo;
    // The error handler has to be in place before the create call, which can already fail.
    cinfo.err = jpeg_std_error(&m->error.pub);
    m->error.pub.error_exit = onError;
    m->error.pub.emit_message = onMessage;
    m->error.pub.output_message = onOutput;
    if (setjmp(m->error.jump)) return;  // no memory for the decoder: every frame fails
    jpeg_create_decompress(&cinfo);
    cinfo.client_data = m.get();
    // Copied before the methods are replaced; otherwise the forwarding calls in Session would
    // reach themselves and recurse without end.
    m->own = *cinfo.mem;
    cinfo.mem->alloc_small = Session::allocSmall;
    cinfo.mem->alloc_large = Session::allocLarge;
    cinfo.mem->alloc_sarray = Session::allocRows;
    cinfo.mem->alloc_barray = Session::allocBlocks;
    cinfo.mem->free_pool = Session::freePool;
    m->created = true;
}

UvcMjpegDecoder::~UvcMjpegDecoder() {
    if (m->created) jpeg_destroy_decompress(&m->cinfo);
}

bool UvcMjpegDecoder::readHeader(const uint8_t* jpeg, size_t bytes, int& width, int& height) {
    jpeg_decompress_struct& cinfo = m->cinfo;
    // Cleared first, so that a failed read cannot leave decode armed with an earlier header.
    m->headerRead = false;
    if (!m->created || !jpeg || bytes == 0) return false;
    // Each method sets its own jump target, because jumping into a function that has returned is
    // undefined.
    if (setjmp(m->error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    jpeg_abort_decompress(&cinfo);  // whatever an earlier frame left
    jpeg_mem_src(&cinfo, jpeg, static_cast<unsigned long>(bytes));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    // Has to follow the header read, which puts the library's default colour space here.
    cinfo.out_color_space = JCS_EXT_RGB;
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
    m->headerRead = true;
    return true;
}

bool UvcMjpegDecoder::decode(uint8_t* rgb, size_t bytesPerRow) {
    jpeg_decompress_struct& cinfo = m->cinfo;
    if (!m->headerRead || !rgb) return false;
    // One header allows one decode; a second call fails until readHeader succeeds again.
    m->headerRead = false;
    if (setjmp(m->error.jump)) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // Checked after the start call, which settles the output size. A width of 640 needs at least
    // 1920 bytes per row.
    if (cinfo.output_components != 3 || bytesPerRow < size_t{cinfo.output_width} * 3) {
        jpeg_abort_decompress(&cinfo);
        return false;
    }
    const JDIMENSION height = cinfo.output_height;
    // The pointer table only grows, but its entries are set anew for each frame because the
    // caller's buffer may differ.
    if (m->rows.size() < height) m->rows.resize(height);
    for (JDIMENSION y = 0; y < height; ++y) m->rows[y] = rgb + bytesPerRow * y;
    // A call may return fewer rows than asked for, so each continues from the row the library has
    // reached.
    while (cinfo.output_scanline < height)
        jpeg_read_scanlines(&cinfo, m->rows.data() + cinfo.output_scanline,
                            height - cinfo.output_scanline);
    // Finishing frees the image pool, which rewinds the arena for the next frame.
    jpeg_finish_decompress(&cinfo);
    return true;
}
