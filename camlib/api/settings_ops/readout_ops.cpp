// What the camera reads out and how: the preview and still resolutions and
// their sizes, the size of the delivered image, bit depth and pixel formats,
// the sensor speed, bin or skip readout, real-time delivery and the self
// trigger's sensing record.
#include <algorithm>
#include <cstring>

#include "api/camera/base_impl.h"
#include "api/models/model_table.h"
#include "api/settings_ops/pipeline_reach.h"
#include "api/settings_ops/rect_bounds.h"
#include "base/log.h"
#include "pipeline/pixel_formats.h"
#include "settings/settings_keys.h"
#include "usb/cam.h"

namespace vandrel {
namespace {

// Caps the row counts a model declares: a model with 20 preview rows is treated as having 16, and
// index 16 is refused.
constexpr uint32_t kMaxResolutions = 16;
constexpr uint32_t kFourCcMono = 0x59595959;  // "YYYY"
constexpr uint16_t kSelfTriggerCountMin = 1;
constexpr uint16_t kSelfTriggerCountMax = 1000;

// A missing model counts as zero rows. Callers that test an index against this count therefore
// refuse every index before they touch the model.
uint32_t PreviewCount(const OrvixcamModelInfo* model) {
    return model ? std::min(model->preview, kMaxResolutions) : 0;
}

uint32_t StillCount(const OrvixcamModelInfo* model) {
    return model ? std::min(model->still, kMaxResolutions) : 0;
}

// A row's size into the optional outputs.
HRESULT SizeOfRow(const OrvixcamModelInfo* model, uint32_t index, uint32_t count, uint32_t* width,
                  uint32_t* height) {
    // This test also protects the null model: its count is 0, so the rows below are not reached.
    // Callers must pass a count that came from the same model.
    if (index >= count) return E_INVALIDARG;
    if (width) *width = model->res[index].width;
    if (height) *height = model->res[index].height;
    return S_OK;
}

// Both ends are included: 1 and 1000 pass, 0 and 1001 do not.
bool CountInRange(uint16_t count) {
    return count >= kSelfTriggerCountMin && count <= kSelfTriggerCountMax;
}

}  // namespace

// ---- Resolutions ----

HRESULT BaseImpl::get_Size(uint32_t* width, uint32_t* height) {
    return SizeOfRow(ModelInfo(), resIndex_, PreviewCount(ModelInfo()), width, height);
}

HRESULT BaseImpl::get_ResolutionNumber() {
    // The count is the return value itself, not an output. It is at most 16, so it reads as a
    // success code, and 0 stands for no model.
    return static_cast<HRESULT>(PreviewCount(ModelInfo()));
}

HRESULT BaseImpl::get_Resolution(uint32_t index, uint32_t* width, uint32_t* height) {
    return SizeOfRow(ModelInfo(), index, PreviewCount(ModelInfo()), width, height);
}

HRESULT BaseImpl::get_ResolutionRatio(uint32_t index, int32_t* numerator, int32_t* denominator) {
    if (index >= PreviewCount(ModelInfo())) return E_INVALIDARG;
    // A network camera's description has no table row: its rows are unbinned.
    const ModelEntry* entry = Models().EntryOf(ModelInfo());
    // The index was checked against the model's preview count, not against this table, so the
    // table needs at least that many rows. Without a table the ratio is 1 to 1.
    const ResolutionRow* row = entry && entry->resolutions ? &entry->resolutions[index] : nullptr;
    if (numerator) *numerator = row ? row->binning : 1;
    if (denominator) *denominator = row ? row->pixelDivisor : 1;
    return S_OK;
}

// Works in a fixed order: region or preview row, then binning, then rounding to even, then
// rotation. Example: a region of 1001 x 750 with a binning factor of 2 gives 500 x 375, then 500 x
// 374, and 374 x 500 when the pipeline is rotated by 90 degrees.
HRESULT BaseImpl::get_FinalSize(uint32_t* width, uint32_t* height) {
    if (!width || !height) return E_POINTER;
    uint32_t w = 0, h = 0;
    // A region that is not zero replaces the preview size. Without a device the rectangle is zero,
    // and the size comes from the current preview row.
    const DeviceRect region = device_ ? device_->RegionRect() : DeviceRect{};
    if (!region.IsZero()) {
        w = static_cast<uint32_t>(region.Width());
        h = static_cast<uint32_t>(region.Height());
    } else {
        const HRESULT row = get_Size(&w, &h);
        if (row < 0) return row;
    }
    // The low four bits alone are the divisor; higher bits are masked off. Factors 0 and 1 both
    // leave the size as it is, which also keeps a zero out of the division.
    const uint32_t factor = device_ ? (device_->Binning() & 0x0F) : 1;
    if (factor > 1) {
        w /= factor;
        h /= factor;
    }
    // Clearing the lowest bit rounds down to an even number: 375 becomes 374, and 374 stays.
    w &= ~1u;
    h &= ~1u;
    if (pipeline_ && pipeline_->IsRotated90()) std::swap(w, h);
    *width = w;
    *height = h;
    return S_OK;
}

// ---- Still resolutions ----

HRESULT BaseImpl::put_StillSize(uint32_t width, uint32_t height) {
    const int32_t index = FindResolution(width, height);
    // Two refusals in one: a negative index means that no row has this size, and a row at or past
    // the still count is not a still resolution. The sign is tested first, so the cast sees no
    // negative value.
    if (index < 0 || static_cast<uint32_t>(index) >= StillCount(ModelInfo())) return E_INVALIDARG;
    stillIndex_ = static_cast<uint32_t>(index);
    return S_OK;
}

HRESULT BaseImpl::get_StillSize(uint32_t* width, uint32_t* height) {
    return SizeOfRow(ModelInfo(), stillIndex_, StillCount(ModelInfo()), width, height);
}

HRESULT BaseImpl::put_eStillSize(uint32_t index) {
    if (index >= StillCount(ModelInfo())) return E_INVALIDARG;
    stillIndex_ = index;
    return S_OK;
}

HRESULT BaseImpl::get_eStillSize(uint32_t* index) {
    // Comes before the null test, so a model without still rows answers E_INVALIDARG even for a
    // null output.
    if (StillCount(ModelInfo()) == 0) return E_INVALIDARG;
    if (!index) return E_POINTER;
    *index = stillIndex_;
    return S_OK;
}

HRESULT BaseImpl::get_StillResolutionNumber() {
    return static_cast<HRESULT>(StillCount(ModelInfo()));
}

HRESULT BaseImpl::get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) {
    // The smaller count wins: with 3 still rows and 2 preview rows, index 2 is refused.
    const uint32_t count = std::min(StillCount(ModelInfo()), PreviewCount(ModelInfo()));
    return SizeOfRow(ModelInfo(), index, count, width, height);
}

// ---- Bit depth and pixel formats ----

HRESULT BaseImpl::get_MaxBitDepth() {
    const PlBase* pl = PipelineObjectOf(*this);
    // The depth is returned as the result itself; without a pipeline object it is 8.
    return pl ? pl->Entry().sensorBits : 8;
}

// Reduces the current pixel format to a flag: a 12-bit format gives 1, an 8-bit one gives 0.
HRESULT BaseImpl::get_BitDepth(int32_t* high) {
    if (!high) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    *high = PixelFormatBits(pl->pixelFormat) > 8 ? 1 : 0;
    return S_OK;
}

HRESULT BaseImpl::put_BitDepth(int32_t high) {
    // Any nonzero value becomes 1 before it goes through the option path, so this call and the
    // BITDEPTH option share one implementation.
    return put_Option(VANDRELCAM_OPTION_BITDEPTH, high != 0 ? 1 : 0);
}

HRESULT BaseImpl::get_PixelFormat(int32_t* format) {
    return get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, format);
}

HRESULT BaseImpl::put_PixelFormat(int32_t format) {
    return put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, format);
}

HRESULT BaseImpl::get_RawFormat(uint32_t* fourCc, uint32_t* bitsPerPixel) {
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    uint32_t code = kFourCcMono;
    if (!HasModelFlag(MF_MONO)) {
        // Colour models ask the pipeline for the code. Zero means there is none, and the call
        // fails before either output is written.
        code = pipeline_->RawFourCC();
        if (code == 0) return E_UNEXPECTED;
    }
    if (fourCc) *fourCc = code;
    if (bitsPerPixel) *bitsPerPixel = PixelFormatBits(pl->pixelFormat);
    return S_OK;
}

// The index counts supported formats and is not a format number; -1 asks how many there are. With
// formats 0, 2 and 5 supported, index 1 gives 2, index -1 gives 3, and index 3 gives E_INVALIDARG.
HRESULT BaseImpl::get_PixelFormatSupport(int8_t index, int32_t* format) {
    if (!format) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    int32_t seen = 0;
    for (uint8_t f = 0; f < kPixelFormatCount; ++f) {
        if (!pl->formatSupported[f]) continue;
        // The counter is never negative, so -1 matches nothing here and the loop runs to its end,
        // leaving the total in it.
        if (seen == index) {
            *format = f;
            return S_OK;
        }
        ++seen;
    }
    if (index != -1) return E_INVALIDARG;
    *format = seen;
    return S_OK;
}

// ---- Speed, readout mode, real time ----

HRESULT BaseImpl::put_Speed(uint16_t speed) {
    const uint32_t maxSpeed = ModelInfo() ? ModelInfo()->maxspeed : 0;
    if (maxSpeed < 1) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    if (speed > maxSpeed) {
        // A speed that is too high is lowered, not refused: 9 on a model with a maximum of 5 goes
        // on as 5. The bound of 0xFFFF keeps the value within 16 bits for the cast.
        const auto lowered = static_cast<uint16_t>(std::min<uint32_t>(maxSpeed, 0xFFFF));
        VLOG_DEBUG("%s: %hu, too large, force to %hu", "put_Speed", speed, lowered);
        speed = lowered;
    }
    // Saves the lowered level, not the one the host asked for.
    if (Implcfg* store = SettingsStoreOf(*this)) store->putInt<uint16_t>(keys::kFrameRate, speed);
    const HRESULT hr = pl->SetSpeed(speed, false);
    // A speed chosen by level replaces a precise frame rate.
    if (hr >= 0) pl->preciseMode = 0;
    return hr;
}

HRESULT BaseImpl::get_Speed(uint16_t* speed) {
    // A model without speed levels answers E_UNEXPECTED here, while put_Speed answers E_NOTIMPL;
    // this test also comes before the one for a null output.
    if (!ModelInfo() || ModelInfo()->maxspeed == 0) return E_UNEXPECTED;
    if (!speed) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    *speed = pl->speed;
    return S_OK;
}

HRESULT BaseImpl::get_MaxSpeed() {
    return ModelInfo() ? static_cast<HRESULT>(ModelInfo()->maxspeed) : 0;
}

HRESULT BaseImpl::put_Mode(int32_t skip) {
    if (!HasModelFlag(MF_BINSKIP)) return E_NOTIMPL;
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    const HRESULT hr = pl->SetBinSkipMode(skip);
    // S_FALSE counts as success too. The value saved is the mode PlBase holds after the call, not
    // the host's argument, and a failed change saves nothing.
    if (hr >= 0)
        if (Implcfg* store = SettingsStoreOf(*this))
            store->putInt<int32_t>(keys::kSkip, static_cast<int32_t>(pl->binSkipMode));
    return hr;
}

HRESULT BaseImpl::get_Mode(int32_t* skip) {
    if (!HasModelFlag(MF_BINSKIP)) return E_NOTIMPL;
    if (!skip) return E_POINTER;
    const PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    *skip = static_cast<int32_t>(pl->binSkipMode);
    return S_OK;
}

HRESULT BaseImpl::put_RealTime(int32_t mode) {
    VLOG_DEBUG("%s: %d", "put_RealTime", mode);
    if (mode < -2 || mode > 2) return E_INVALIDARG;
    // The exchange stores the new mode and yields the previous one in a single step. An unchanged
    // mode ends here with S_FALSE and does not reach the camera.
    if (realTime_.exchange(mode) == mode) return S_FALSE;
    // On a camera that is not started, or has no frame memory, the mode is just kept in realTime_.
    if (HasModelFlag(MF_DDR) && Started()) return SetDdrRealtime();
    return S_OK;
}

HRESULT BaseImpl::get_Field(uint32_t* field) {
    // No device class of this library has a field value: the base answer.
    (void)field;
    return S_FALSE;
}

// ---- Self trigger ----

HRESULT BaseImpl::put_SelfTrigger(const OrvixcamSelfTriggerSettings* settings) {
    constexpr const char* kTag = "SetSelfTrigger";
    if (!HasModelFlag(MF_SELF_TRIGGER)) return E_NOTIMPL;
    if (!settings) return E_POINTER;
    const OrvixcamSelfTriggerSettings& s = *settings;
    VLOG_DEBUG("%s: sensing = [%u, %u, %u, %u]", kTag, s.sensingleft, s.sensingtop, s.sensingwidth,
               s.sensingheight);
    VLOG_DEBUG("%s: hreshold = [%u, %u], count = [%u, %u]", kTag, s.threshold[0], s.threshold[1],
               static_cast<unsigned>(s.count[0]), static_cast<unsigned>(s.count[1]));
    VLOG_DEBUG("%s: expoTime = %u, expoGain = %hu", kTag, s.expotime, s.expogain);
    PlBase* pl = PipelineObjectOf(*this);
    // The row index is tested here because the frame size is read directly from the model's rows
    // just below.
    if (!pl || !ModelInfo() || resIndex_ >= PreviewCount(ModelInfo())) return E_UNEXPECTED;
    const OrvixcamResolution frame = ModelInfo()->res[resIndex_];
    const PlExposureLimits limits = pl->ExposureLimits();
    const PlBaseModel& model = pl->Entry();
    // The sensing window is checked against the current preview row. In a frame 1920 wide, left 20
    // with width 1900 just fits, while left 100 fails because 1900 exceeds the 1820 that remain.
    // Time, gain and both counts must be in range as well; one failure refuses the whole record.
    const bool valid = SpanFits(s.sensingleft, s.sensingwidth, frame.width) &&
                       SpanFits(s.sensingtop, s.sensingheight, frame.height) &&
                       limits.Holds(s.expotime) && model.HoldsGain(s.expogain) &&
                       CountInRange(s.count[0]) && CountInRange(s.count[1]);
    if (!valid) {
        VLOG_DEBUG("%s: invalidarg", kTag);
        return E_INVALIDARG;
    }
    // Compares the raw bytes, including any padding, with the record kept last. Padding that
    // differs merely makes an equal record count as new.
    if (std::memcmp(&s, &selfTrigger_, sizeof s) == 0) {
        VLOG_DEBUG("%s: sfalse", kTag);
        return S_FALSE;
    }
    selfTrigger_ = s;
    return device_ ? device_->SetSelfTrigger(s) : E_UNEXPECTED;
}

// Returns the record kept in this object; the camera is not asked.
HRESULT BaseImpl::get_SelfTrigger(OrvixcamSelfTriggerSettings* settings) {
    if (!HasModelFlag(MF_SELF_TRIGGER)) return E_NOTIMPL;
    if (!settings) return E_POINTER;
    *settings = selfTrigger_;
    return S_OK;
}

}  // namespace vandrel
