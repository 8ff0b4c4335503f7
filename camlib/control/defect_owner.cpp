// PlBase's defect-pixel table: read once per open from the camera, decoded,
// prepared per resolution, and used to repair every raw frame and still.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "control/defect_lists.h"
#include "control/defect_repair.h"
#include "control/defect_table.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_base.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_state.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Neighbours of the same colour lie two pixels away on Bayer sensors.
int32_t Distance(bool mono) {
    // On a Bayer sensor the adjacent pixel has another colour, and averaging it in would tint the
    // repair.
    return mono ? 1 : 2;
}

bool RawLike(uint8_t format) {
    switch (format) {
        case kFormatYuv411:
        case kFormatVuyy:
        case kFormatYuv444:
        case kFormatRgb888:
        case kFormatUyvy:
            return false;
        default:
            // Format numbers beyond the known range are not treated as raw.
            return format < kPixelFormatCount;
    }
}

bool Yuv(uint8_t format) {
    return format == kFormatYuv411 || format == kFormatVuyy || format == kFormatYuv444 ||
           format == kFormatUyvy;
}

// The repair of one frame by its pixel format. A frame without a region must
// be the list's own frame size.
void RepairFrame(const DefectList& list, uint8_t format, const DefectFrame& f, bool mono) {
    const auto count = static_cast<uint32_t>(list.entries.size());
    const DefectRecord* entries = list.entries.data();
    if (!f.region && (f.width != list.preparedWidth || f.height != list.preparedHeight)) return;
    if (format == kFormatRgb888) {
        CorrectDefectsRgb(count, entries, f);
    } else if (Yuv(format)) {
        // Interior entries only, and only on whole frames.
        if (!f.region)
            InterpolateDefects(count, entries, static_cast<uint32_t>(f.width),
                               static_cast<uint32_t>(f.height), f.data);
    } else if (RawLike(format)) {
        // Samples deeper than 8 bits occupy two bytes, so the format's depth decides how the
        // buffer is stepped through.
        if (PixelFormatBits(format) > 8)
            CorrectDefectsUshort(count, entries, f, Distance(mono));
        else
            CorrectDefectsByte(count, entries, f, Distance(mono));
    }
}

bool DefectSwitchOn(const PlPipeline* p) {
    return p && p->StaticDefectOn();
}

}  // namespace

uint32_t PlBase::DefectListCount() const {
    // The namespace is spelled out because the plain name would find this member instead of the
    // free function.
    return vandrel::DefectListCount(HasFlag(pbflag::kBinSkip), entry_.resolutionCount);
}

uint32_t PlBase::DefectListIndex(uint32_t resolution) {
    return DefectListIndexOf(HasFlag(pbflag::kBinSkip), binSkipMode, resolution);
}

// Reads the camera's defect area, decodes it outside the lock and then fills the table under it.
// The read flag is set once the lists are in place, and the frame and still repairs do nothing
// until then.
HRESULT PlBase::PlbInitDefect() {
    std::vector<uint8_t> area(kDefectAreaMax, 0);
    const uint32_t length = device_ ? device_->ReadDefect(area.data()) : 0;
    VLOG_DEBUG("%s: %u", "PlbInitDefect", length);
    // A read that yields nothing returns before FreeDefects, so a table loaded earlier survives.
    if (length == 0) return E_FAIL;
    VLOG_DEBUG("%s: eepromlength = %u", "PlbOnReadDefect", length);
    // FreeDefects takes the defect mutex itself, so it must run before the lock below; std::mutex
    // cannot be locked twice by one thread.
    FreeDefects();

    DefectTableContent content;
    const uint32_t listCount = DefectListCount();
    // The reported length is capped at the buffer size so that decoding stays inside it.
    const bool decoded = DecodeDefectArea(area.data(), std::min(length, kDefectAreaMax), listCount,
                                          !HasFlag(MF_NETWORK), content);
    // The offset record exists only on models that shift the lists.
    std::vector<uint16_t> offsets;
    if (decoded && HasFlag(MF_ISP) && device_) offsets = device_->DefectOffsets();

    std::lock_guard<std::mutex> lock(defects.mutex);
    // The record is stored before the decoding result is tested, so GetProductionDate can answer
    // even when the lists could not be decoded.
    defects.recordValid = content.recordValid;
    std::memcpy(defects.record, content.record, sizeof defects.record);
    if (!decoded) return E_FAIL;
    defects.factory.resize(content.lists.size());
    for (size_t i = 0; i < content.lists.size(); ++i) {
        defects.factory[i].decoded = std::move(content.lists[i]);
        const bool binSkip = HasFlag(pbflag::kBinSkip);
        // The inverse of DefectListIndexOf: on bin/skip models lists 0, 1, 2, 3, 4 belong to
        // resolutions 0, 1, 1, 2, 2, and the even ones above 0 are the bin lists.
        const auto r = static_cast<uint32_t>(binSkip ? (i + 1) / 2 : i);
        const PlResolution size = entry_.FrameOf(r);
        VLOG_DEBUG("%s: defect, %d, %u x %u%s", "PlbInitDefect",
                   static_cast<int>(defects.factory[i].decoded.size()),
                   static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                   binSkip && i > 0 && i % 2 == 0 ? ", Bin" : "");
        if (LogClassOn(kLogClassDebug))
            for (const DefectRecord& e : defects.factory[i].decoded)
                VLOG_DEBUG("%s: xy = %hd, %hd", "PlbInitDefect", e.x, e.y);
    }
    // Shifted lists get empty slots if at least one offset is nonzero, and LoadDefects fills them
    // on demand. An empty vector tells the other methods to use the factory lists.
    if (std::any_of(offsets.begin(), offsets.end(), [](uint16_t v) { return v != 0; }))
        defects.shifted.assign(defects.factory.size(), DefectList{});
    defects.read = true;
    defects.stored.assign(area.begin(), area.begin() + std::min(length, kDefectAreaMax));
    WriteDeviceData(defects.stored.data(), static_cast<uint32_t>(defects.stored.size()));
    return S_OK;
}

// Returns S_FALSE when the table is already loaded or the device reports HasHwDefect; both count
// as success for callers testing hr >= 0. The inner scope releases the mutex before PlbInitDefect,
// which locks it again.
HRESULT PlBase::ReadDefectsOnce() {
    {
        std::lock_guard<std::mutex> lock(defects.mutex);
        if (defects.read) return S_FALSE;
    }
    if (device_ && device_->HasHwDefect()) return S_FALSE;
    return PlbInitDefect();
}

// Returns how many factory lists were dropped. Pointers obtained from LoadDefects are invalid
// afterwards, so they must not be kept beyond the lock under which they were fetched.
uint32_t PlBase::FreeDefects() {
    std::lock_guard<std::mutex> lock(defects.mutex);
    const auto count = static_cast<uint32_t>(defects.factory.size());
    defects.factory.clear();
    defects.shifted.clear();
    defects.stored.clear();
    defects.read = false;
    defects.recordValid = false;
    return count;
}

// The caller must hold the defect mutex. Returns the shifted list for a resolution, building it on
// first use, or null when there is none, in which case the callers fall back to the factory list.
const DefectList* PlBase::LoadDefects(uint32_t resolution) {
    const uint32_t index = DefectListIndex(resolution);
    if (index >= defects.shifted.size() || index >= defects.factory.size()) return nullptr;
    DefectList& shifted = defects.shifted[index];
    // Once built, a shifted list stays until FreeDefects; later changes to the device's offsets
    // are not picked up before then.
    if (shifted.present) return &shifted;
    const std::vector<uint16_t> record =
        device_ ? device_->DefectOffsets() : std::vector<uint16_t>{};
    int32_t dx = 0, dy = 0;
    // Without a pair for this list the copy stays where the factory put it.
    if (!DefectOffsetPair(record, index, resolution, DefectListCount(), entry_.resolutionCount, dx,
                          dy))
        dx = dy = 0;
    const PlResolution size = entry_.FrameOf(resolution);
    ShiftDefects(defects.factory[index], dx, dy, size.width, size.height, shifted);
    return &shifted;
}

// Prepares the lists for the current resolution ahead of the next frame. CorrectFrameDefects asks
// for the same preparation, which then returns at once if the size is unchanged.
void PlBase::ReloadDefects() {
    std::lock_guard<std::mutex> lock(defects.mutex);
    if (!defects.read) return;
    const uint32_t index = DefectListIndex(resIndex);
    const PlResolution size = CurrentFrame();
    if (index < defects.factory.size())
        PrepareDefects(defects.factory[index], size.width, size.height);
    if (!defects.shifted.empty()) LoadDefects(resIndex);
}

// Repairs a raw frame in place. The slot lock is taken first and the defect mutex second; code
// needing both must keep this order to avoid a deadlock.
void PlBase::CorrectFrameDefects(FrontBuffer& frame) {
    if (!frame.data) return;
    // The pipeline of the frame's depth stays while its switch is read.
    PlLock slots(slotMutex);
    if (!slots.locked()) return;
    const bool deep = PixelFormatBits(frame.pixelFormat) > 8;
    // A deep frame from a model of 8 bits or fewer has no pipeline here, and the null pointer
    // reads as switched off.
    const PlPipeline* p =
        deep ? (entry_.sensorBits > 8 ? pipeline16.get() : nullptr) : pipeline8.get();
    if (!DefectSwitchOn(p)) return;

    std::lock_guard<std::mutex> lock(defects.mutex);
    if (!defects.read) return;
    const PlResolution full = CurrentFrame();
    const DefectList* list = nullptr;
    // Shifted lists apply in raw mode alone; otherwise, or if none exists for this resolution, the
    // factory list is used.
    if (cfg && cfg->rawMode && !defects.shifted.empty()) list = LoadDefects(resIndex);
    if (!list) {
        const uint32_t index = DefectListIndex(resIndex);
        if (index >= defects.factory.size()) return;
        PrepareDefects(defects.factory[index], full.width, full.height);
        list = &defects.factory[index];
    }
    if (list->entries.empty()) return;

    // The samples cover the transferred rectangle: the sensor's window when
    // it cut one, else the whole frame.
    DefectFrame f;
    f.data = frame.data;
    PlRect covered{0, 0, full.width, full.height};
    // A sensor window of (100, 50, 740, 530) gives left 100, top 50 and a buffer of 640 x 480.
    // List entries are in full-frame coordinates, so the repair needs this origin to find their
    // samples.
    if (frame.roiPresent && frame.sensorRoiPresent && !frame.sensorRoi.IsZero())
        covered = frame.sensorRoi;
    f.left = covered.left;
    f.top = covered.top;
    f.width = covered.right - covered.left;
    f.height = covered.bottom - covered.top;
    // The region points into the caller's frame, which must outlive the repair. Without one,
    // RepairFrame insists that the buffer has the prepared size.
    f.region = frame.roiPresent ? &frame.roi : nullptr;
    RepairFrame(*list, frame.pixelFormat, f, IsMonochromeOrder());
}

// The still counterpart of CorrectFrameDefects, taking size and list from the request rather than
// the current preview. No slot lock is taken here, so the caller must keep the pipeline alive.
void PlBase::CorrectStillDefects(PlPipeline& p, const PlStillDefects& request) {
    if (!request.raw || !DefectSwitchOn(&p)) return;
    std::lock_guard<std::mutex> lock(defects.mutex);
    if (!defects.read) return;
    const DefectList* list = nullptr;
    if (request.rawCopyRequested && !defects.shifted.empty())
        list = LoadDefects(request.resolution);
    if (!list) {
        if (request.listIndex >= defects.factory.size()) return;
        PrepareDefects(defects.factory[request.listIndex], request.width, request.height);
        list = &defects.factory[request.listIndex];
    }
    if (list->entries.empty()) return;
    DefectFrame f;
    f.data = static_cast<uint8_t*>(request.raw);
    f.width = request.width;
    f.height = request.height;
    RepairFrame(*list, pixelFormat, f, IsMonochromeOrder());
}

HRESULT PlBase::ReloadDefectTable() {
    // Clearing the read flag first is what makes ReadDefectsOnce go to the camera again. If that
    // read fails, the table stays empty.
    FreeDefects();
    const HRESULT hr = ReadDefectsOnce();
    if (hr >= 0) ReloadDefects();
    return hr;
}

HRESULT PlBase::GetProductionDate(char out[10]) {
    if (!out) return E_POINTER;
    if (HasFlag(MF_NETWORK)) return device_ ? device_->GetProductionDate(out, 10) : E_NOTIMPL;
    std::lock_guard<std::mutex> lock(defects.mutex);
    if (!defects.recordValid) return E_NOTIMPL;
    out[0] = '2';
    out[1] = '0';
    // Six record bytes from offset 2 follow the fixed "20", so bytes "abcdef" give "20abcdef". The
    // last two bytes are zero, filling all ten and ending the string.
    std::memcpy(out + 2, defects.record + 2, 6);
    out[8] = '\0';
    out[9] = '\0';
    return S_OK;
}

}  // namespace vandrel
