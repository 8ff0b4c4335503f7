#pragma once
// The life of the three field corrections on a pipeline owner's live
// pipeline (the 8-bit one when it exists, else the 16-bit one): the start of
// a one-shot capture, the status switch, the correction files and the status
// report. The frame paths do the capturing and applying (field_stages.h).
//
// Each operation holds the owner's slot lock (the pipeline stays) and the
// kind's mutex; a progress event is posted after both are released.
#include <cstdint>

#include "base/wide_path.h"
#include "pipeline/pl_corrections.h"
#include "pipeline/pl_owner.h"
#include "vandrelcam.h"

namespace vandrel {

// The size of a correction table: the camera's region of interest, or the
// current resolution, divided by the bin factor and made even.
struct CorrectionSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Planes of a table for a stream of this pixel format: 1 for the raw and
// GMCY formats, 3 for RGB888 and the YUV formats, 0 for none.
uint32_t FieldPlanesOf(uint8_t pixelFormat);

// Starts a one-shot capture: frame count 1 when it was 0, counter 0, sums
// cleared for the pipeline's frame size, capturing on. 0x8000FFFF without a
// pipeline. (Whether the camera streams is the camera object's test.)
HRESULT OnceField(PlOwner& owner, FieldKind kind);

// 0 off; 1 on (0x8000FFFF without a table); 0xFFFFFFFF discard the table
// (1 when there is none); 0xFF000000 | n with n 1 to 255 the frames of the
// next capture; anything else 0x80070057. 0x8000FFFF without a pipeline.
HRESULT SetFieldStatus(PlOwner& owner, FieldKind kind, uint32_t value);

// The table of the stream's layout to a correction file: 0, 0x8000FFFF
// without a table of that layout and size, 0x80070057 when the file cannot
// be made, 0x80004005 on a short write.
HRESULT ExportField(PlOwner& owner, FieldKind kind, const FilePath& path, CorrectionSize size);

// A correction file into the table of the stream's layout. The file is read
// whole into new tables first; the old table is replaced only after a full,
// valid read. 0 and a progress event (also over an existing table);
// 0x80070057 for a file that cannot be opened, is short, or holds another
// kind, size or depth; 0x8000FFFF for a format without a layout.
HRESULT ImportField(PlOwner& owner, FieldKind kind, const FilePath& path, CorrectionSize size);

// 1 on with a table, 2 a table but off, 0 none; while a capture runs, its
// frame count in bits 16 to 23 and the frames captured in bits 8 to 15.
int32_t FieldReport(PlOwner& owner, FieldKind kind);

// Every correction discarded (the frame size changed).
void ClearFields(PlOwner& owner);

}  // namespace vandrel
