/*
 * Manages the correction tables of the live pipeline for each field kind: starts their capture,
 * switches them on and off, drops them, and writes them to and reads them from files. RowOf
 * supplies pointers to the kind's flags and mutex in the pipeline, so one code path serves all
 * kinds. OnKind takes the owner's slot lock, then the kind's mutex, and runs a body on the
 * pipeline. An import reads the file into a ScratchTable with no lock held and swaps it in under
 * the locks. Events are posted after the locks are released.
 */
#include "control/field_corrections.h"

#include <cstring>
#include <new>
#include <utility>

#include "base/log.h"
#include "control/field_file.h"
#include "control/field_kinds.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// What the live pipeline asks of a correction file.
struct FieldLayout {
    uint32_t planes = 0;       // 1 or 3
    uint32_t sampleBytes = 0;  // 4, or the dark frame's 1 or 2
    uint8_t bitDepth = 0;      // 8 for the 8-bit pipeline, else its sample depth
};

// Reads the pipeline, so the caller holds the slot lock. A 12-bit dark frame gives 2 bytes and
// depth 12, an 8-bit one 1 byte and depth 8; the other kinds take 4 bytes at either depth. A
// planes value of 0 means that the pixel format takes no correction file.
FieldLayout LayoutOf(const PlOwner& owner, const PlPipeline& p, FieldKind kind) {
    FieldLayout l;
    l.planes = FieldPlanesOf(owner.pixelFormat);
    l.sampleBytes = kind == FieldKind::kDark ? (p.sixteenBit ? 2u : 1u) : 4u;
    l.bitDepth = p.sixteenBit ? p.bitDepth : 8;
    return l;
}

size_t PlaneBytes(CorrectionSize s, const FieldLayout& l) {
    // The cast makes the whole product a size_t. One plane of 1920 x 1080 with 4-byte samples
    // takes 8,294,400 bytes.
    return static_cast<size_t>(s.width) * s.height * l.sampleBytes;
}

template <typename Planes>
bool PlanesFit(const Planes& planes, CorrectionSize s) {
    const size_t n = static_cast<size_t>(s.width) * s.height;
    return planes.width == s.width && planes.height == s.height && planes.red.size() >= n &&
           planes.green.size() >= n && planes.blue.size() >= n;
}

template <typename Planes>
void PlaneList(Planes& planes, size_t bytes, FieldFilePlane out[3]) {
    // The pointers go straight into the vectors and hold only until those are resized or replaced.
    out[0] = {planes.red.data(), bytes};
    out[1] = {planes.green.data(), bytes};
    out[2] = {planes.blue.data(), bytes};
}

template <typename Planes>
void ClearPlanes(Planes& planes) {
    planes = Planes{};
}

// The planes of the existing table of the layout and size; 0 when there is
// none that fits.
size_t TablePlanes(PlPipeline& p, FieldKind kind, const FieldLayout& l, CorrectionSize s,
                   FieldFilePlane out[3]) {
    // The pointers handed out lead into the pipeline's own memory, so the caller must hold the
    // kind's mutex for as long as it uses them. Only the layout asked for is looked at: a
    // one-plane table does not serve a three-plane stream.
    const size_t bytes = PlaneBytes(s, l);
    PlFieldTables& t = p.fields;
    if (l.planes == 1) {
        switch (kind) {
            case FieldKind::kFlat:
                if (!t.flat.gains.Fits(s.width, s.height)) return 0;
                out[0] = {t.flat.gains.get(), bytes};
                return 1;
            case FieldKind::kDark:
                // The buffer alone is not enough: dataReady must be set as well, which Install
                // does together with the buffer and DropTables takes back.
                if (!t.dark.raw.dataReady || !t.dark.raw.DarkFrameFits(s.width, s.height)) return 0;
                out[0] = {t.dark.raw.darkFrame.get(), bytes};
                return 1;
            default:
                if (!t.pattern.offsets.Fits(s.width, s.height)) return 0;
                out[0] = {t.pattern.offsets.get(), bytes};
                return 1;
        }
    }
    switch (kind) {
        case FieldKind::kFlat:
            if (!PlanesFit(t.flat.planes, s)) return 0;
            PlaneList(t.flat.planes, bytes, out);
            return 3;
        case FieldKind::kDark:
            if (!PlanesFit(t.dark.planes, s)) return 0;
            PlaneList(t.dark.planes, bytes, out);
            return 3;
        default:
            if (!PlanesFit(t.pattern.planes, s)) return 0;
            PlaneList(t.pattern.planes, bytes, out);
            return 3;
    }
}

// A table read from a file, not yet the pipeline's.
struct ScratchTable {
    FieldPlane<uint32_t> gains;
    FieldPlane<int32_t> offsets;
    AlignedBuffer dark;
    FlatFieldPlanes flatPlanes;
    DarkFieldPlanes darkPlanes;
    FixedPatternPlanes patternPlanes;
    // These point into the one member above that MakeScratch gave memory, by kind and layout; the
    // others stay empty. The scratch must stay in place while the file is read into them, and
    // after Install they lead to the pipeline's table.
    FieldFilePlane planes[3] = {};
    size_t count = 0;
};

template <typename Planes>
void SizePlanes(Planes& planes, CorrectionSize s) {
    const size_t n = static_cast<size_t>(s.width) * s.height;
    planes.width = s.width;
    planes.height = s.height;
    planes.red.resize(n);
    planes.green.resize(n);
    planes.blue.resize(n);
}

// Room for the planes of the layout; false when the memory cannot be had.
bool MakeScratch(FieldKind kind, const FieldLayout& l, CorrectionSize s, ScratchTable& t) {
    const size_t bytes = PlaneBytes(s, l);
    t.count = l.planes;
    if (l.planes == 1) {
        switch (kind) {
            case FieldKind::kFlat:
                if (!t.gains.Allocate(s.width, s.height)) return false;
                t.planes[0] = {t.gains.get(), bytes};
                return true;
            case FieldKind::kDark:
                t.dark = AllocateAligned(bytes);
                t.planes[0] = {t.dark.get(), bytes};
                return t.dark != nullptr;
            default:
                if (!t.offsets.Allocate(s.width, s.height)) return false;
                t.planes[0] = {t.offsets.get(), bytes};
                return true;
        }
    }
    // The three-plane tables are vectors, whose resize throws when memory runs out; the catch
    // turns that into the same false that the one-plane cases return.
    try {
        switch (kind) {
            case FieldKind::kFlat:
                SizePlanes(t.flatPlanes, s);
                PlaneList(t.flatPlanes, bytes, t.planes);
                break;
            case FieldKind::kDark:
                SizePlanes(t.darkPlanes, s);
                PlaneList(t.darkPlanes, bytes, t.planes);
                break;
            default:
                SizePlanes(t.patternPlanes, s);
                PlaneList(t.patternPlanes, bytes, t.planes);
                break;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The scratch becomes the pipeline's table; the old one goes with the scratch.
void Install(PlPipeline& p, FieldKind kind, uint32_t planes, CorrectionSize s, ScratchTable& t) {
    // The caller holds the locks. A swap only exchanges the buffers, so frames are held up neither
    // by a copy nor by the freeing of the old table.
    PlFieldTables& f = p.fields;
    if (planes == 1) {
        switch (kind) {
            case FieldKind::kFlat:
                std::swap(f.flat.gains, t.gains);
                break;
            case FieldKind::kDark:
                std::swap(f.dark.raw.darkFrame, t.dark);
                f.dark.raw.width = s.width;
                f.dark.raw.height = s.height;
                f.dark.raw.dataReady = true;
                break;
            default:
                std::swap(f.pattern.offsets, t.offsets);
                break;
        }
        return;
    }
    switch (kind) {
        case FieldKind::kFlat:
            std::swap(f.flat.planes, t.flatPlanes);
            break;
        case FieldKind::kDark:
            std::swap(f.dark.planes, t.darkPlanes);
            break;
        default:
            std::swap(f.pattern.planes, t.patternPlanes);
            break;
    }
}

// Every table of the kind dropped.
void DropTables(PlPipeline& p, FieldKind kind) {
    // Both layouts are dropped, whichever the stream uses now, so no table of the kind outlives a
    // reset. The dark kind also loses its hot pixel list.
    PlFieldTables& f = p.fields;
    switch (kind) {
        case FieldKind::kFlat:
            f.flat.gains.Reset();
            ClearPlanes(f.flat.planes);
            break;
        case FieldKind::kDark:
            f.dark.raw.darkFrame.reset();
            f.dark.raw.dataReady = false;
            f.dark.raw.hotPixels = HotPixelList{};
            ClearPlanes(f.dark.planes);
            break;
        default:
            f.pattern.offsets.Reset();
            ClearPlanes(f.pattern.planes);
            break;
    }
}

using Notify = void (*)(void*);

// Posts the kind's progress event; called with no lock held.
void Post(Notify notify, void* context) {
    if (notify) notify(context);
}

HRESULT StatusUnderLock(PlPipeline& p, FieldKind kind, uint32_t value, bool& notify) {
    // The row holds member pointers: p.*row.ready is this kind's flag in p. A value of 0 switches
    // off, 1 switches on, 0xFFFFFFFF drops everything and 0xFF0000nn sets the frame count of a
    // capture; other values are refused.
    const FieldKindRow& row = RowOf(kind);
    // Tested first because this value also has the 0xFF top byte of the frame count form, where it
    // would be refused.
    if (value == 0xFFFFFFFFu) {
        if (!(p.*row.ready)) return S_FALSE;
        p.*row.on = 0;
        p.*row.ready = 0;
        CounterOf(p, kind) = 0;
        FramesOf(p, kind) = 0;
        DropTables(p, kind);
        notify = true;
        return S_OK;
    }
    if (value == 0) {
        // The table stays ready, so a later 1 brings the correction back without a new capture or
        // import.
        p.*row.on = 0;
        return S_OK;
    }
    if (value == 1) {
        if (!(p.*row.ready)) return E_UNEXPECTED;
        p.*row.on = 1;
        return S_OK;
    }
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const uint32_t n = value & 0x00FFFFFFu;
        // 0xFF00000A gives n = 10. 0xFF000100 gives 256, which no longer fits the uint8_t stored
        // below.
        if (n == 0 || n > 255) return E_INVALIDARG;
        FramesOf(p, kind) = static_cast<uint8_t>(n);
        return S_OK;
    }
    return E_INVALIDARG;
}

// Runs `body` on the live pipeline with the owner's slot lock (the pipeline
// stays) and the kind's mutex held: 0x8000FFFF without a pipeline,
// 0x80004005 when a lock could not be had.
template <class Body>
HRESULT OnKind(PlOwner& owner, FieldKind kind, Body&& body) {
    // The slot lock comes first, then the kind's mutex; keep that order wherever both are taken,
    // or two threads could each wait for the other. Both are held until body returns.
    PlLock slots(owner.slotMutex);
    if (!slots.locked()) return E_FAIL;
    PlPipeline* p = owner.Live();
    if (!p) return E_UNEXPECTED;
    PlLock lock(p->*RowOf(kind).mutex);
    if (!lock.locked()) return E_FAIL;
    return body(*p);
}

bool SameSignature(const FieldFileHeader& h, FieldKind kind) {
    return std::memcmp(h.signature, FieldSignature(kind), kFieldSignatureBytes) == 0;
}

}  // namespace

uint32_t FieldPlanesOf(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case kFormatRaw8:
        case kFormatRaw10:
        case kFormatRaw12:
        case kFormatRaw14:
        case kFormatRaw16:
        case kFormatGmcy8:
        case kFormatGmcy12:
        case kFormatRaw12Pack:
        case kFormatRaw11:
        case kFormatHdr8hl:
        case kFormatHdr10hl:
        case kFormatHdr11hl:
        case kFormatHdr12hl:
        case kFormatHdr14hl:
            return 1;
        case kFormatYuv411:
        case kFormatVuyy:
        case kFormatYuv444:
        case kFormatRgb888:
        case kFormatUyvy:
            return 3;
        default:
            // A 0 makes import and export return E_UNEXPECTED, while OnceField counts it as one
            // plane.
            return 0;
    }
}

HRESULT OnceField(PlOwner& owner, FieldKind kind) {
    const FieldKindRow& row = RowOf(kind);
    VLOG_DEBUG("%s", row.onceTag);
    return OnKind(owner, kind, [&](PlPipeline& p) -> HRESULT {
        uint8_t& frames = FramesOf(p, kind);
        if (frames == 0) frames = 1;
        CounterOf(p, kind) = 0;
        const size_t perPixel = FieldPlanesOf(owner.pixelFormat) == 3 ? 3 : 1;
        try {
            // The assign both sizes the sums and sets them to zero, so nothing of an earlier
            // capture stays in them. A 640 x 480 RGB888 stream needs 640 x 480 x 3 = 921,600 sums.
            SumsOf(p, kind).assign(static_cast<size_t>(p.width) * p.height * perPixel, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Raised only now, so that a failed allocation returns before it starts a capture.
        p.*row.capture = 1;
        if (kind == FieldKind::kDark) p.fields.dark.raw.captureRunning = true;
        return S_OK;
    });
}

HRESULT SetFieldStatus(PlOwner& owner, FieldKind kind, uint32_t value) {
    const FieldKindRow& row = RowOf(kind);
    VLOG_DEBUG("%s: %d", row.statusTag, static_cast<int32_t>(value));
    VLOG_DEBUG("%s: 0x%08x", row.plStatusTag, value);
    bool notify = false;
    PlCallbacks callbacks;
    const HRESULT hr = OnKind(owner, kind, [&](PlPipeline& p) {
        // Copied under the locks, since the event is posted after their release, when the pipeline
        // may be gone.
        callbacks = p.callbacks;
        return StatusUnderLock(p, kind, value, notify);
    });
    if (notify) Post(callbacks.*row.notify, callbacks.cbContext);
    return hr;
}

HRESULT ExportField(PlOwner& owner, FieldKind kind, const FilePath& path, CorrectionSize size) {
    if (path.Empty()) return E_POINTER;
    return OnKind(owner, kind, [&](PlPipeline& p) -> HRESULT {
        if (!(p.*RowOf(kind).ready)) return E_UNEXPECTED;
        // The layout of the stream as it is now: a table left from a stream
        // of the other layout is not this stream's correction.
        const FieldLayout layout = LayoutOf(owner, p, kind);
        if (layout.planes == 0) return E_UNEXPECTED;
        FieldFilePlane planes[3];
        const size_t count = TablePlanes(p, kind, layout, size, planes);
        if (count == 0) return E_UNEXPECTED;
        FieldFileHeader header;
        std::memcpy(header.signature, FieldSignature(kind), kFieldSignatureBytes);
        header.width = size.width;
        header.height = size.height;
        header.bitDepth = layout.bitDepth;
        // The planes are the pipeline's own memory, so the file is written with both locks held;
        // an import reads into its own scratch and needs none for that.
        return WriteFieldFile(path, header, planes, count);
    });
}

HRESULT ImportField(PlOwner& owner, FieldKind kind, const FilePath& path, CorrectionSize size) {
    const FieldKindRow& row = RowOf(kind);
    VLOG_DEBUG("%s: %s", row.importTag, path.Empty() ? "(null)" : path.Text().c_str());
    if (path.Empty()) return E_POINTER;
    // Kept to compare addresses later; once the lock below is released it must not be
    // dereferenced.
    const PlPipeline* expected = nullptr;
    FieldLayout layout;
    {
        PlLock slots(owner.slotMutex);
        if (!slots.locked()) return E_FAIL;
        expected = owner.Live();
        if (!expected) return E_UNEXPECTED;
        layout = LayoutOf(owner, *expected, kind);
    }
    if (layout.planes == 0) return E_UNEXPECTED;

    // The whole file into new tables, with no lock held: frames go on.
    FileHandle file = OpenFieldFile(path);
    if (!file) {
        VLOG_ERROR("%s: failed to open file", row.plImportTag);
        return E_INVALIDARG;
    }
    FieldFileHeader header;
    if (!ReadFieldHeader(file.get(), header)) {
        VLOG_ERROR("%s: bad file format", row.plImportTag);
        return E_INVALIDARG;
    }
    if (header.width != size.width || header.height != size.height ||
        header.bitDepth != layout.bitDepth || !SameSignature(header, kind)) {
        VLOG_ERROR("%s: mismatch, width(%d, %d), height(%d, %d), bitdepth(%hhu, %hhu)",
                   row.plImportTag, static_cast<int>(header.width), static_cast<int>(size.width),
                   static_cast<int>(header.height), static_cast<int>(size.height), header.bitDepth,
                   layout.bitDepth);
        return E_INVALIDARG;
    }
    ScratchTable scratch;
    if (!MakeScratch(kind, layout, size, scratch)) return E_OUTOFMEMORY;
    if (!ReadFieldPlanes(file.get(), scratch.planes, scratch.count)) {
        VLOG_ERROR("%s: read file failed", row.plImportTag);
        return E_INVALIDARG;
    }
    file.reset();

    PlCallbacks callbacks;
    const HRESULT hr = OnKind(owner, kind, [&](PlPipeline& p) -> HRESULT {
        // A pipeline made meanwhile may have another depth or layout.
        const FieldLayout now = LayoutOf(owner, p, kind);
        // The address alone does not settle it, since a new pipeline may be allocated where the
        // old one stood. The layout must match because the scratch was built for it.
        if (&p != expected || now.planes != layout.planes || now.bitDepth != layout.bitDepth ||
            now.sampleBytes != layout.sampleBytes)
            return E_UNEXPECTED;
        Install(p, kind, layout.planes, size, scratch);
        // The table is now ready, but this does not switch it on: SetFieldStatus with 1 does that.
        // A correction that was already on goes on with the new table.
        p.*row.ready = 1;
        callbacks = p.callbacks;
        return S_OK;
    });
    if (hr < 0) return hr;
    VLOG_DEBUG("%s: ok", row.plImportTag);
    // The old table goes before the event.
    scratch = ScratchTable{};
    Post(callbacks.*row.notify, callbacks.cbContext);
    return S_OK;
}

int32_t FieldReport(PlOwner& owner, FieldKind kind) {
    const FieldKindRow& row = RowOf(kind);
    // The result of OnKind is not used: without a pipeline or a lock the report stays 0.
    int32_t report = 0;
    OnKind(owner, kind, [&](PlPipeline& p) {
        // The low byte is 0 for no table, 1 for on and 2 for ready but off. During a capture the
        // frame count is added from bit 16 and the counter from bit 8: 10 frames, a counter of 3
        // and a table that is ready but off give 0x000A0302.
        report = p.*row.ready ? (p.*row.on ? 1 : 2) : 0;
        if (p.*row.capture)
            report |= int32_t{FramesOf(p, kind)} << 16 | int32_t{CounterOf(p, kind)} << 8;
        return S_OK;
    });
    return report;
}

void ClearFields(PlOwner& owner) {
    // Each kind takes and releases the locks on its own; one with nothing ready returns S_FALSE
    // and posts no event.
    for (FieldKind kind : kFieldKinds) SetFieldStatus(owner, kind, 0xFFFFFFFFu);
}

}  // namespace vandrel
