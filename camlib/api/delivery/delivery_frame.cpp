// One frame from the front-buffer ring to the host: the raw frame prepared
// in place (unpack, mosaic conversion, crop, bin), processed by the pipeline
// object (or copied raw) and handed to the installed callback or the pull
// queue.
#include <algorithm>
#include <cstring>

#include "api/camera/base_impl.h"
#include "api/delivery/delivery_gmcy.h"
#include "base/log.h"
#include "base/simd_switches.h"
#include "isp/bayer_order.h"
#include "isp/output/copy_roi_rows.h"
#include "isp/output/unpack_raw12.h"
#include "pipeline/bin_frame.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

// The size is fixed here instead of taken with sizeof, and both header builders in this file,
// FillRawHeader and DeliverFrame, write it into the header's size field.
constexpr uint32_t kHeaderSize = 40;

// Bits of a raw frame's header, by pixel format 0 to 18.
constexpr uint8_t kRawBits[] = {8,  10, 12, 14, 16, 12, 16, 24, 24, 8,
                                12, 12, 12, 11, 18, 16, 16, 16, 16};

// A format past the table reads as 8 bits, so the lookup stays inside the array: format 13 gives
// 11, format 19 gives 8.
uint32_t RawBitsOf(uint8_t pixelFormat) {
    return pixelFormat < sizeof kRawBits ? kRawBits[pixelFormat] : 8;
}

// The first character lands in the lowest byte, so "Y411" becomes 0x31313459. The parameter type
// accepts exactly four characters plus the terminator.
constexpr uint32_t FourCC(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
           uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

// The range tests lean on the numeric order of the format constants; renumbering them changes what
// counts as Bayer.
bool IsBayerFormat(uint8_t format) {
    return format <= kFormatRaw16 || format == kFormatRaw12Pack || format == kFormatRaw11 ||
           (format >= kFormatHdr8hl && format <= kFormatHdr14hl);
}

// The region lies inside the transferred area and is not empty.
bool RegionInside(const FrameLayout& layout) {
    // Edges may coincide, because right and bottom are exclusive. A frame without a region passes
    // unchecked, as layout.roi has no meaning then.
    const PlRect& r = layout.roi;
    const PlRect& t = layout.transfer;
    return !layout.region || (r.left >= t.left && r.top >= t.top && r.right <= t.right &&
                              r.bottom <= t.bottom && r.left < r.right && r.top < r.bottom);
}

bool SameRect(const PlRect& a, const PlRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The mono flag wins over the pixel format, and a format without a code of its own yields 0. x and
// y are the region's top left corner, which matters for Bayer formats alone.
uint32_t BaseImpl::GetFourCC(uint8_t pixelFormat, uint32_t x, uint32_t y) const {
    if (HasModelFlag(MF_MONO)) return kFourCcMono;
    if (IsBayerFormat(pixelFormat)) {
        const uint8_t order = pipeline_ ? pipeline_->BayerOrder() : 0;
        // A crop that begins on an odd column or row starts on another colour of the 2 x 2
        // pattern, so the order has to follow the corner.
        return BayerFourCc(ShiftBayerOrder(order, x, y));
    }
    switch (pixelFormat) {
        // Frames of these formats are already RGGB by the time they are handed on, because
        // UnpackFrame has converted them.
        case kFormatGmcy8:
        case kFormatGmcy12:
            return kFourCcRggb;
        case kFormatYuv411:
            return FourCC("Y411");
        case kFormatVuyy:
            return FourCC("VUYY");
        case kFormatYuv444:
            return FourCC("Y444");
        case kFormatRgb888:
            return FourCC("RGB8");
        case kFormatUyvy:
            return FourCC("UYVY");
        default:
            return 0;
    }
}

// Works out which area the camera transferred and which part of it is wanted. A region of 100,50
// to 740,530 in a 1280 x 960 transfer gives 640 x 480 with cropped set. The caller fills
// layout.roi itself, and must do so before RegionInside or a crop uses the layout.
FrameLayout BaseImpl::LayoutOf(FrameRecord& record) const {
    const OrvixcamResolution res = ModelInfo()->res[resIndex_];
    FrameLayout layout;
    layout.transfer = {0, 0, static_cast<int32_t>(res.width), static_cast<int32_t>(res.height)};
    layout.bytesPerPixel = PixelFormatOf(record.pixelFormat).rawBytes;
    if (!record.roiPresent) {
        layout.width = res.width;
        layout.height = res.height;
        return layout;
    }
    // An all-zero sensor region means the full resolution. It is written back into the record,
    // which is why the parameter is not const.
    if (record.sensorRoi.IsZero()) {
        record.sensorRoi.right = static_cast<int32_t>(res.width);
        record.sensorRoi.bottom = static_cast<int32_t>(res.height);
    }
    if (record.sensorRoiPresent) layout.transfer = record.sensorRoi;
    layout.region = true;
    layout.width = static_cast<uint32_t>(record.roi.right - record.roi.left);
    layout.height = static_cast<uint32_t>(record.roi.bottom - record.roi.top);
    // When the sensor has already cut the frame to the wanted region, no rows need moving.
    layout.cropped = !SameRect(record.roi, layout.transfer);
    return layout;
}

// Has to run before any crop, bin or raw copy, since those address samples by whole bytes per
// pixel. Sizes come from the transferred area, not the region, because the data still covers all
// of it. Nothing here records that the slot was converted, so run it once for each filled slot.
void BaseImpl::UnpackFrame(FrontSlot& slot, const FrameLayout& layout) {
    const int32_t tw = layout.transfer.right - layout.transfer.left;
    const int32_t th = layout.transfer.bottom - layout.transfer.top;
    if (slot.pixelFormat == kFormatRaw12Pack) {
        UnpackRaw12(slot.data, SlotCapacity(slot), slot.extraBytes, tw, th, g_simdSsse3);
        if (pipeline_) pipeline_->CorrectFrameDefects(slot);
    } else if (HasModelFlag(MF_GMCY8 | MF_GMCY12)) {
        ConvertGmcyToBayer(slot.data, static_cast<uint8_t*>(mosaicScratch_.get()),
                           static_cast<uint32_t>(tw), static_cast<uint32_t>(th),
                           HasModelFlag(MF_GMCY12));
    }
}

// Bytes from slot.data to the end of the buffer: with a 1000-byte buffer and data starting at byte
// 40, 960. Without a buffer, or with data before its start, the answer is 0.
size_t BaseImpl::SlotCapacity(const FrontSlot& slot) const {
    const auto* begin = static_cast<const uint8_t*>(slot.buffer.get());
    if (!begin || slot.data < begin) return 0;
    return BufferSize() - static_cast<size_t>(slot.data - begin);
}

// Changes the slot's samples in place and shrinks the layout to match. On false nothing was binned
// and the frame must not be used.
bool BaseImpl::CropAndBin(FrontSlot& slot, FrameLayout& layout) {
    if (layout.cropped) {
        // The crop is relative to the transferred area, not the sensor: a region starting at
        // column 100 in a transfer starting at 64 begins at column 36.
        const CropRect crop{
            layout.regionLeft() - layout.transfer.left, layout.regionTop() - layout.transfer.top,
            static_cast<int32_t>(layout.width), static_cast<int32_t>(layout.height)};
        const HRESULT hr =
            CopyRoiRows(slot.data, SlotCapacity(slot), layout.transfer.right - layout.transfer.left,
                        layout.transfer.bottom - layout.transfer.top, crop,
                        static_cast<uint8_t>(layout.bytesPerPixel), slot.extraBytes);
        // A region outside the transferred frame: nothing of it is handed on.
        if (hr < 0) {
            VLOG_ERROR("%s: region outside the frame, hr = 0x%08x", "DeliverFrame",
                       static_cast<unsigned>(hr));
            return false;
        }
    }
    // BinFrame is told width and height but no row stride, so the crop has to come first.
    BinInPlace(slot, slot.data, layout);
    return true;
}

// Factors 0 and 1 leave everything alone. The data pointer is separate from the record because the
// raw path bins the output buffer, while the processed path bins the slot. Updating the layout
// keeps later size calculations in step with the samples.
void BaseImpl::BinInPlace(const FrameRecord& record, uint8_t* data, FrameLayout& layout) const {
    if (record.binFactor <= 1) return;
    BinFrame(data, layout.width, layout.height, record.binFactor, record.binForm,
             record.pixelFormat, HasModelFlag(MF_MONO) ? 0 : 1);
    layout.width = BinnedSize(layout.width, record.binFactor);
    layout.height = BinnedSize(layout.height, record.binFactor);
}

// Fills left, top, right and bottom from the uncropped region, so binning does not affect them.
// For an upside-down image the rows are mirrored in the full height: with 1000 rows, a region from
// 100 to 300 becomes 700 to 900.
void BaseImpl::RegionPairOf(const FrameRecord& record, const FrameLayout& layout,
                            int32_t pair[4]) const {
    pair[0] = record.roi.left;
    pair[1] = record.roi.top;
    pair[2] = record.roi.right;
    pair[3] = record.roi.bottom;
    if (pipeline_ && pipeline_->UpsideDown()) {
        const auto resHeight = static_cast<int32_t>(ModelInfo()->res[resIndex_].height);
        pair[1] = resHeight - record.roi.bottom;
        pair[3] = pair[1] + (record.roi.bottom - record.roi.top);
    }
    (void)layout;
}

// Leaves the slot untouched and writes rows without gaps. Neither the region nor the output size
// is checked here; DeliverFrame does both beforehand.
void BaseImpl::CopyRawOut(const FrontSlot& slot, const FrameLayout& layout, uint8_t* output) const {
    const size_t row = size_t{layout.width} * layout.bytesPerPixel;
    if (!layout.cropped) {
        std::memcpy(output, slot.data, row * layout.height);
        return;
    }
    // Source rows are as wide as the transfer, not the region. At two bytes a pixel, a 1280-wide
    // transfer has a stride of 2560, while a 640-wide region copies 1280 bytes from each row.
    const size_t stride =
        size_t(layout.transfer.right - layout.transfer.left) * layout.bytesPerPixel;
    const uint8_t* first =
        slot.data + size_t(layout.regionTop() - layout.transfer.top) * stride +
        size_t(layout.regionLeft() - layout.transfer.left) * layout.bytesPerPixel;
    for (uint32_t y = 0; y < layout.height; ++y)
        std::memcpy(output + y * row, first + y * stride, row);
}

// Runs the same in-place preparation as the processed path, for callers that pass slot.data on
// directly. The header is filled even when the crop fails, so the return value has to be checked.
// The final size also goes into slot.info, from which DeliverStreamStill computes its byte count.
bool BaseImpl::FillRawHeader(FrontSlot& slot, OrvixcamImageHeader& header, int32_t pair[4]) {
    FrameLayout layout = LayoutOf(slot);
    layout.roi = slot.roi;
    UnpackFrame(slot, layout);
    if (layout.region) RegionPairOf(slot, layout, pair);
    const bool prepared = CropAndBin(slot, layout);
    header = OrvixcamImageHeader{};
    header.size = kHeaderSize;
    header.planes = 1;
    header.width = static_cast<int32_t>(layout.width);
    header.height = static_cast<int32_t>(layout.height);
    header.bitcount = static_cast<uint16_t>(pipeline_ ? pipeline_->OutputBits() : 24);
    header.sizeimage =
        static_cast<uint32_t>(RowBytes(layout.width, header.bitcount) * layout.height);
    slot.info.width = layout.width;
    slot.info.height = layout.height;
    return prepared;
}

// Lets the hook see frames that the rate limiter holds back from delivery. Without a hook the slot
// is not even prepared.
void BaseImpl::CallFrameHook(FrontSlot& slot) {
    if (!frameHook_) return;
    OrvixcamImageHeader header{};
    int32_t pair[4] = {0, 0, 0, 0};
    if (!FillRawHeader(slot, header, pair)) return;
    frameHook_(slot.data, slot.roiPresent ? pair : nullptr, slot.pixelFormat, frameHookContext_);
}

// Raw output is copied first and binned in the output buffer; processed output is cropped and
// binned in the slot, shown to the hook, and then run through the pipeline. On false no data
// callback was called and the entry was not moved from, so the caller still owns its buffer.
bool BaseImpl::DeliverFrame(FrontSlot& slot, uint8_t* output, size_t capacity, void* second,
                            void* rawCopy, bool still, FrameQueueEntry* entry) {
    FrameLayout layout = LayoutOf(slot);
    layout.roi = slot.roi;
    UnpackFrame(slot, layout);

    OrvixcamImageHeader header{};
    header.size = kHeaderSize;
    header.planes = 1;
    int32_t pair[4] = {0, 0, 0, 0};
    const bool raw = RawOption();
    const uint32_t fourcc =
        layout.region ? GetFourCC(slot.pixelFormat, uint32_t(slot.roi.left), uint32_t(slot.roi.top))
                      : GetFourCC(slot.pixelFormat, 0, 0);
    if (raw) {
        // CopyRawOut computes its source address straight from the region, so a bad region has to
        // be stopped here. The processed path gets this check from CopyRoiRows.
        if (!RegionInside(layout)) {
            VLOG_ERROR("%s: region outside the frame", "DeliverFrame");
            return false;
        }
        // A raw frame deeper than the output format may not fit the buffer.
        if (uint64_t{layout.width} * layout.height * layout.bytesPerPixel > capacity) {
            VLOG_ERROR("%s: raw frame too large, %u x %u", "DeliverFrame", layout.width,
                       layout.height);
            return false;
        }
        header.bitcount = static_cast<uint16_t>(RawBitsOf(slot.pixelFormat));
        header.compression = fourcc;
        CopyRawOut(slot, layout, output);
        // Binning follows the full copy, so the capacity test above counts unbinned pixels: 1000 x
        // 800 at two bytes needs 1,600,000 bytes whatever the bin factor.
        BinInPlace(slot, output, layout);
        header.sizeimage = layout.width * layout.height * layout.bytesPerPixel;
    } else {
        if (layout.region) RegionPairOf(slot, layout, pair);
        if (!CropAndBin(slot, layout)) return false;
        const uint32_t bits = pipeline_ ? pipeline_->OutputBits() : 24;
        header.bitcount = static_cast<uint16_t>(bits);
        header.sizeimage = static_cast<uint32_t>(RowBytes(layout.width, bits) * layout.height);
        // The hook and the raw copy both receive the cropped and binned mosaic, before the
        // pipeline is called. The host's raw buffer must hold width x height x bytes per pixel of
        // that size.
        if (frameHook_)
            frameHook_(slot.data, layout.region ? pair : nullptr, slot.pixelFormat,
                       frameHookContext_);
        if (rawCopy)
            std::memcpy(rawCopy, slot.data,
                        size_t{layout.bytesPerPixel} * layout.width * layout.height);
        FrameProcessCall call;
        call.data = slot.data;
        call.pixelFormat = slot.pixelFormat;
        call.output = output;
        call.second = second;
        call.regionPair = layout.region ? pair : nullptr;
        call.binFactor = slot.binFactor;
        call.still = still;
        call.width = layout.width;
        call.height = layout.height;
        if (!pipeline_ || !pipeline_->ProcessFrame(call)) {
            VLOG_ERROR("%s: the frame was not processed", "DeliverFrame");
            return false;
        }
        counters_.processed.fetch_add(1);
    }
    if (pipeline_ && pipeline_->IsRotated90()) std::swap(layout.width, layout.height);
    header.width = static_cast<int32_t>(layout.width);
    header.height = static_cast<int32_t>(layout.height);

    // A copy, so that the still flag and the final size stay out of the slot's own record.
    OrvixcamFrameInfo info = slot.info;
    info.width = layout.width;
    info.height = layout.height;
    if (still) info.flag |= VANDRELCAM_FRAMEINFO_FLAG_STILL;
    HandOut(output, header, info, second, rawCopy, still, slot.pixelFormat, fourcc, entry);
    return true;
}

// One taker gets the frame, in the order ext, v3, v2, header, then the pull queue. Callbacks are
// skipped unless the stream is running, while a pull entry is queued in any state. With no
// callback and no entry the frame simply stays in the output buffer, which is how pullax uses it.
void BaseImpl::HandOut(uint8_t* output, const OrvixcamImageHeader& header,
                       const OrvixcamFrameInfo& info, void* second, void* rawCopy, bool still,
                       uint8_t pixelFormat, uint32_t fourcc, FrameQueueEntry* entry) {
    const bool running = pipelineState_.load() == kStateRunning;
    const int stillFlag = still ? 1 : 0;
    void* const context = callbacks_.dataContext;
    if (callbacks_.ext) {
        if (running)
            callbacks_.ext(output, &header, stillFlag, rawCopy, second, &info, pixelFormat, fourcc,
                           nullptr, context);
    } else if (callbacks_.v3) {
        const OrvixcamFrameInfoV3 v3 = LeadingInfoV3(info);
        if (running) callbacks_.v3(output, &v3, stillFlag, context);
    } else if (callbacks_.v2) {
        OrvixcamFrameInfoV2 v2{};
        // Relies on the V2 struct matching the leading bytes of the full frame info.
        std::memcpy(&v2, &info, sizeof v2);
        if (running) callbacks_.v2(output, &v2, stillFlag, context);
    } else if (callbacks_.header) {
        if (running) callbacks_.header(output, &header, stillFlag, context);
    } else if (entry) {
        QueueForPull(std::move(*entry), info, pixelFormat, still);
    }
}

// The entry is completed before it is pushed, because a reader may take it at once. The event or
// signal comes after the push, so that a host woken by it finds the frame queued.
void BaseImpl::QueueForPull(FrameQueueEntry entry, const OrvixcamFrameInfo& info,
                            uint8_t pixelFormat, bool still) {
    entry.info = info;
    entry.pixelFormat = pixelFormat;
    entry.spare = 0;
    entry.raw = 0;
    if (still) {
        queues_.PushStill(std::move(entry));
        if (pipelineState_.load() != kStateStopped) EvtCallback(VANDRELCAM_EVENT_STILLIMAGE);
        return;
    }
    // Older frames may be dropped only with a negative real-time setting and trigger mode 0;
    // triggered frames are all kept.
    const bool keepNewestOnly = realTime_.load() < 0 && device_ && device_->TriggerMode() == 0;
    queues_.PushPull(std::move(entry), keepNewestOnly);
    // A host in wait mode is woken through the flag and gets no image event.
    if (waitMode_.load()) {
        if (waitFlag_) waitFlag_->Signal();
    } else if (pipelineState_.load() != kStateStopped) {
        EvtCallback(VANDRELCAM_EVENT_IMAGE);
    }
}

}  // namespace vandrel
