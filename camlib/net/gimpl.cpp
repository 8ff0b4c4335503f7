// The network device: construction with the defaults its description gives
// the pipeline object, and the device operations that are one request, a
// description value or "not supported".
#include "net/gimpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "net/gimpl_paras.h"
#include "pipeline/ae_limits.h"

namespace vandrel {
namespace {

// Bits of the description's second flag word, by the device question they answer.
constexpr uint32_t kFlags2ToneInSoftware = 0x02;
constexpr uint32_t kFlags2NewIsp = 0x04;
constexpr uint32_t kFlags2DeviceFlag = 0x10;
constexpr uint32_t kFlags2IoCapability = 0x20;
constexpr uint32_t kFlags2HwDefect = 0x40;
// A sensor temperature at or below this is no reading at all.
constexpr int32_t kNoTemperatureReading = -2730;
// Lies two below kNoTemperatureReading, so a value no reading has replaced is rejected by the same
// test as a reading that is too low.
constexpr uint32_t kTemperatureBeforeReading = static_cast<uint32_t>(-2732);
constexpr size_t kSerialMax = 31;
// Nine matrix elements of two bytes each.
constexpr size_t kMatrixBytes = 18;
constexpr size_t kIspOffsetsMax = 32;
// The hardware defect correction's values of parameter 66.
constexpr uint32_t kDefectReset = 1;
constexpr uint32_t kDefectOn = 2;
// Wait percentages of the stream engine in trigger and in video mode.
constexpr uint32_t kTriggerWaitPercent = 100;
constexpr uint32_t kVideoWaitPercent = 1;
constexpr uint32_t kStreamWaitPercent = 0x40000001;
constexpr uint32_t kStreamFlush = 0x40000002;
constexpr uint32_t kStreamPause = 0x40000003;
constexpr uint32_t kFirstPush = 0x10000002;

// Gives the bits a sample has beyond eight. The tests run from deep to shallow, so with several
// depth flags set the deepest one decides; MF_AE_HW_RECT counts as twelve bits.
uint8_t DepthShiftOf(uint64_t flags) {
    if (flags & MF_DEPTH16) return 8;
    if (flags & MF_DEPTH14) return 6;
    if (flags & (MF_DEPTH12 | MF_AE_HW_RECT)) return 4;
    if (flags & MF_DEPTH11) return 3;
    if (flags & MF_DEPTH10) return 2;
    return 0;
}

// The pointer leads into the description's own table and is valid only as long as that table; null
// means the camera does not list the parameter.
const ParaEntry* ParaOf(const GDesc& desc, int32_t id) {
    const int i = FindDescEntry(desc, id);
    return i < 0 ? nullptr : &desc.paras[static_cast<size_t>(i)];
}

// A version text as the description holds it: 16 bytes, terminated when shorter.
void CopyText16(const std::string& text, char out[16]) {
    std::memset(out, 0, 16);
    std::memcpy(out, text.data(), std::min<size_t>(text.size(), 16));
}

// x × 1023 truncated toward zero, within i16 (a wild element saturates).
int16_t MatrixElement(double x) {
    // 1.5 gives 1534.5 and is stored as 1534; -0.5 gives -511.5 and is stored as -511.
    const double v = std::trunc(x * 1023.0);
    // The negated comparison also catches NaN, which compares false with everything; casting NaN
    // to an integer would be undefined behaviour.
    if (!(v > -32768.0)) return INT16_MIN;
    if (v > 32767.0) return INT16_MAX;
    return static_cast<int16_t>(v);
}

}  // namespace

// A null camera is accepted: the bases then get a null model and a zero bayer value, and the
// description is not read. The bases are initialised before the members, so both can still read
// the parameter before camera_ takes it over by move.
GImpl::GImpl(std::shared_ptr<GCam> camera, const PlBaseModel& model, Implcfg* cfg,
             uint32_t resolutionCount, uint32_t frameBytes)
    : Cam(&resIndex, camera ? camera->model() : nullptr, cfg),
      PlBase(model, cfg, camera ? camera->desc().bayer : 0, resolutionCount, frameBytes),
      camera_(std::move(camera)) {
    // Done before the null check, so the device is registered for an object without a camera too.
    SetDevice(this);
    if (!camera_) return;
    const GDesc& desc = camera_->desc();
    layout_.extrabytes = desc.extrabytes;
    layout_.frameinfo = desc.frameinfo;
    layout_.tsclock = desc.tsclock;
    SeedPipelineDefaults(desc);
}

GImpl::~GImpl() {
    // The hooks first, then the camera: nothing may reach the camera object
    // through them any more.
    frameSink_ = nullptr;
    frameSource_ = nullptr;
    // Gives up only this object's reference; the camera lives on while another shared_ptr holds
    // it.
    std::atomic_store(&camera_, std::shared_ptr<GCam>());
}

// Copies the description's defaults into the pipeline fields and narrows the automatic exposure
// limits to what the camera can do. It sends no request, so it can run in the constructor, before
// there is a session.
void GImpl::SeedPipelineDefaults(const GDesc& desc) {
    const uint64_t flags = desc.flags;
    // A parameter missing from the table counts as 0, so a flag set without its table entry gives
    // a zero default instead of a null access.
    const auto def = [&](int32_t id) {
        const ParaEntry* p = ParaOf(desc, id);
        return p ? p->def : 0;
    };
    if (flags & MF_HEAT) heat = static_cast<uint16_t>(def(gpara::kHeat));
    if (flags & MF_LIGHTSOURCE) lightSource = static_cast<uint16_t>(def(gpara::kLightSource));
    // The described default is in 8-bit units and is scaled to the sample depth: 10 on a 12-bit
    // camera becomes 10 << 4 = 160.
    if (flags & MF_BLACKLEVEL)
        blackLevel = static_cast<uint16_t>(static_cast<uint32_t>(def(gpara::kBlackLevel))
                                           << DepthShiftOf(flags));
    // Without an exposure entry all the exposure fields keep the values they had.
    if (const ParaEntry* expo = ParaOf(desc, gpara::kExpoTime)) {
        expoMin = static_cast<uint32_t>(expo->min);
        expoMax = static_cast<uint32_t>(expo->max);
        expoDefault = static_cast<uint32_t>(expo->def);
        curExpoTime = expoDefault;
        expoCeiling = expoMax;
        // The automatic maximum obeys both the camera's longest exposure and the library's own
        // cap, whichever is smaller.
        aeMaxTime = std::min(expoMax, kAeMaxTimeLimit);
        // The automatic minimum is only ever raised here: with a camera minimum of 50, a setting
        // of 10 becomes 50 and a setting of 100 stays.
        if (aeMinTime < expoMin) aeMinTime = expoMin;
    }
    const PlBaseModel& m = Entry();
    if (aeMaxGain > m.gainMax) aeMaxGain = m.gainMax;
    if (aeMinGain > m.gainMin) aeMinGain = m.gainMin;
    curGain = m.gainDefault;
    for (int i = 0; i < 3; ++i) defaultWbGain[i] = desc.defGains[static_cast<size_t>(i)];
    std::copy(desc.defMatrix.begin(), desc.defMatrix.end(), defaultColorMatrix);
    // A serial number that is empty or longer than 31 bytes is not cut to fit; the block and its
    // valid mark are then left alone.
    if (!desc.sn.empty() && desc.sn.size() <= kSerialMax) {
        std::memset(extraBlock, 0, sizeof extraBlock);
        std::memcpy(extraBlock, desc.sn.data(), desc.sn.size());
        extraBlockValid = 1;
    }
}

// ---- helpers ----

std::shared_ptr<GCam> GImpl::Session(HRESULT& hr) const {
    // Gives the camera to send requests to, or null with the reason in hr. The returned shared_ptr
    // keeps the camera alive through the caller's request even if this object drops its own
    // reference meanwhile.
    std::shared_ptr<GCam> camera = Camera();
    const uint8_t sid = sid_.load();
    // Both ids must agree: a handle whose id is 0, or differs from the one the camera now holds,
    // must not send requests under a session that is not its own.
    if (camera && sid != 0 && camera->sid() == sid) {
        hr = S_OK;
        return camera;
    }
    // A handle whose open failed answers its failure; before open and after
    // close there is no connection.
    const HRESULT open = OpenResult();
    hr = camera && open < 0 && open != E_UNEXPECTED ? open : E_UNEXPECTED;
    return nullptr;
}

const GDesc* GImpl::Desc() const {
    const std::shared_ptr<GCam> camera = Camera();
    // The description lives as long as the camera, which the engine's map or
    // another handle may keep beyond this object; this object's own reference
    // is released only at close.
    return camera ? &camera->desc() : nullptr;
}

// Answers from the description alone, with no request and no open session needed; false as well
// when there is no camera.
bool GImpl::Has(int32_t para) const {
    const GDesc* desc = Desc();
    return desc && FindDescEntry(*desc, para) >= 0;
}

// Sends one value through the current session. Without a session nothing is sent and the caller
// gets the failure that Session put in hr.
HRESULT GImpl::Put(uint32_t para, uint32_t value) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    return camera ? camera->PutValue(para, value, false) : hr;
}

// The counterpart of Put for parameters that take several words in one request.
HRESULT GImpl::PutRecord(uint32_t para, const ValueWords& value) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    return camera ? camera->PutRecord(para, value, false) : hr;
}

// The table is asked before the session, so an unlisted parameter answers E_NOTIMPL even on a
// closed handle, while a listed one then answers the session's failure.
HRESULT GImpl::PutIfHas(int32_t para, uint32_t value) {
    if (!Has(para)) return E_NOTIMPL;
    return Put(static_cast<uint32_t>(para), value);
}

// Without a session the value is left untouched, so callers that use it regardless of the result
// must set it beforehand.
HRESULT GImpl::Get(uint32_t para, uint32_t& value) {
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    return camera ? camera->GetCached(para, value) : hr;
}

// A fixed 190 ms plus three times the whole part of 15 * length / per: 1000 bytes at 4096 give
// 15000 / 4096 = 3, so 199 ms. The product is formed in 64 bits because 15 * length can exceed 32
// bits; `per` must not be zero.
uint32_t GImpl::BlockTimeoutMs(uint32_t length, uint32_t per) {
    return 190 + 3 * static_cast<uint32_t>(uint64_t{15} * length / per);
}

// ---- statistics, reset, exposure ----

void GImpl::GetLinkStats(LinkStats& out) const {
    // Cleared first, so a missing camera or a failed query reports zeros and not the caller's old
    // numbers.
    out = LinkStats{};
    const std::shared_ptr<GCam> camera = Camera();
    StatsRecord record;
    if (!camera || camera->QueryLocal('T', &record, sizeof record) < 0) return;
    out.netPackets = record.recv;
    out.netLost = record.lost;
}

HRESULT GImpl::ResetDevice() {
    return Put(gpara::kReset, 1);
}

HRESULT GImpl::IspEn(uint8_t on) {
    return Put(gpara::kReset, on);
}

HRESULT GImpl::SetExpoTimeInternal(uint32_t us) {
    return Put(gpara::kExpoTime, us);
}

HRESULT GImpl::SetExpoAGainInternal(uint16_t percent) {
    return Put(gpara::kExpoGain, percent);
}

// Time and gain travel in one record, so the camera gets the pair in a single request.
HRESULT GImpl::SetExpoBothInternal(uint32_t us, uint16_t percent) {
    return PutRecord(gpara::kExpoBoth, Words(us, percent));
}

HRESULT GImpl::SetSpeedInternal(uint16_t level) {
    // A camera with the precise frame rate takes a bandwidth share instead.
    if (HasFlag(MF_PRECISE_FRAMERATE)) return E_NOTIMPL;
    return Put(gpara::kSpeed, level);
}

HRESULT GImpl::StartCapture() {
    return Put(kFirstPush, 1);
}

// The argument is ignored; the mode is taken from the object's own state. The stream's wait
// percentage goes out before the mode itself, 100 for any trigger mode and 1 for video. The
// results are dropped, as the method has no way to report them.
void GImpl::ApplyTriggerMode(int32_t) {
    const uint8_t mode = TriggerMode();
    Put(kStreamWaitPercent, mode ? kTriggerWaitPercent : kVideoWaitPercent);
    Put(gpara::kTriggerMode, mode);
    Put(gpara::kTriggerFlag, SyncMark() ? 1 : 0);
}

HRESULT GImpl::TriggerInternal(uint16_t n) {
    return Put(gpara::kTrigger, n);
}

// ---- region of interest ----

DeviceRect GImpl::AlignRoi(const DeviceRect& rect) const {
    // Rounds the rectangle outwards to the camera's steps, then widens it to the minimum size.
    // Without a description it is returned unchanged.
    const GDesc* desc = Desc();
    if (!desc) return rect;
    // Steps and minimums of 2 or less are no constraint.
    const auto step = [](uint16_t v) { return v > 2 ? int32_t{v} : 1; };
    // The four factors apply to left, top, right and bottom in that order; a step of 1 makes the
    // rounding below a no-op.
    const int32_t sx = step(desc->roifactor[0]), sy = step(desc->roifactor[1]);
    const int32_t sr = step(desc->roifactor[2]), sb = step(desc->roifactor[3]);
    DeviceRect r = rect;
    // Left and top round down, right and bottom round up, so no requested pixel is lost. With
    // steps of 16, a left of 37 becomes 32 and a right of 101 becomes 116 / 16 * 16 = 112.
    r.left = r.left / sx * sx;
    r.top = r.top / sy * sy;
    r.right = (r.right + sr - 1) / sr * sr;
    r.bottom = (r.bottom + sb - 1) / sb * sb;
    const OrvixcamResolution frame = CurrentResolution();
    const auto width = static_cast<int32_t>(frame.width);
    const auto height = static_cast<int32_t>(frame.height);
    // Rounding keeps zeros at zero, so an all-zero request is still recognised here and is turned
    // into the full current frame.
    if (r.IsZero()) return DeviceRect{0, 0, width, height};
    const int32_t minWidth = desc->roimin[0] > 2 ? desc->roimin[0] : 0;
    const int32_t minHeight = desc->roimin[1] > 2 ? desc->roimin[1] : 0;
    // In a 1920 wide frame with a minimum of 64, left 1888 and right 1904 leave 16 free on the
    // right, so left moves to 1840. With left 96 and right 112 the right side has more room and
    // right moves to 160.
    if (r.right - r.left < minWidth) {
        // The region grows towards the side with more room.
        if (r.left < width - r.right)
            r.right = r.left + minWidth;
        else
            r.left = r.right - minWidth;
    }
    if (r.bottom - r.top < minHeight) {
        if (r.top < height - r.bottom)
            r.bottom = r.top + minHeight;
        else
            r.top = r.bottom - minHeight;
    }
    return r;
}

HRESULT GImpl::bWriteRoi(const DeviceRect&) {
    // The region travels with the stream start; the host hears it was set.
    PostDeviceEvent(kEventRoiRewritten);
    return S_OK;
}

// Reports success without sending anything; unlike the single-region form it posts no event.
HRESULT GImpl::bWriteRoi(const DeviceRect*, uint32_t, const DeviceRect&) {
    return S_OK;
}

// ---- identity ----

HRESULT GImpl::SetLedState(uint8_t led, uint8_t state, uint16_t period) {
    if (!Has(gpara::kLed)) return E_NOTIMPL;
    return PutRecord(gpara::kLed, Words(led, state, period));
}

// 0 also stands for a missing camera, so it cannot be told from a described type of 0.
uint16_t GImpl::QueryRevision() const {
    const GDesc* desc = Desc();
    return desc ? desc->type : 0;
}

// Always hands out eight characters. A six-character date gets the century put in front, "230415"
// becoming "20230415"; a date of any other length counts as unavailable.
HRESULT GImpl::GetProductionDate(char* text, size_t size) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    if (!text) return E_POINTER;
    const std::string& date = desc->pdate;
    std::string full;
    if (date.size() == 8)
        full = date;
    else if (date.size() == 6)
        full = "20" + date;
    else
        return E_UNEXPECTED;
    // The buffer needs one byte more than the text for its terminator: a size of 8 is refused, 9
    // is enough.
    if (size <= full.size()) return VANDRELCAM_E_MORE_DATA;
    std::memset(text, 0, size);
    std::memcpy(text, full.data(), full.size());
    return S_OK;
}

// A version of 16 or more characters fills the array with no terminator, so a reader must stop at
// 16 bytes.
HRESULT GImpl::GetFwVersion(char text[16]) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    CopyText16(desc->fwver, text);
    return S_OK;
}

HRESULT GImpl::GetHwVersion(char text[16]) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    CopyText16(desc->hwver, text);
    return S_OK;
}

HRESULT GImpl::GetFpgaVersionText(char* text, size_t size) {
    const GDesc* desc = Desc();
    if (!desc) return E_UNEXPECTED;
    if (!text || size == 0) return E_POINTER;
    const size_t n = std::min(desc->fpgaver.size(), size);
    std::memset(text, 0, size);
    std::memcpy(text, desc->fpgaver.data(), n);
    return S_OK;
}

HRESULT GImpl::WriteName(const char* name) {
    if (!name) return E_POINTER;
    // The camera keeps and reports at most 127 bytes; the request's length
    // field is one byte.
    const size_t length = std::strlen(name);
    if (length > kNameMax) return E_INVALIDARG;
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    // The length leaves out the terminator; an empty name is sent as a block of length 0.
    return camera->PutBlock(gpara::kName, 0, name, static_cast<int32_t>(length), kNameTimeoutMs);
}

// Uses the name kept in the camera object, so it needs a camera but no open session.
HRESULT GImpl::ReadName(char name[64]) {
    if (!name) return E_POINTER;
    const std::shared_ptr<GCam> camera = Camera();
    if (!camera) return E_UNEXPECTED;
    const std::string stored = camera->StoredName();
    std::memset(name, 0, 64);
    // At most 63 bytes are copied, which leaves the last cleared byte as terminator; a stored name
    // of 100 bytes is cut.
    std::memcpy(name, stored.data(), std::min<size_t>(stored.size(), 63));
    return S_OK;
}

void GImpl::SetBinSkipInternal(int32_t mode) {
    Put(gpara::kBinSkip, static_cast<uint32_t>(mode));
}

// ---- cooling, sensor modes ----

HRESULT GImpl::bSetHeat(uint16_t level) {
    return PutIfHas(gpara::kHeat, level);
}

// Support is decided by the model flag here, while the target and the fan below go by the
// description's table.
HRESULT GImpl::bSetTec(uint16_t on) {
    if (!HasFlag(MF_TEC)) return E_NOTIMPL;
    return Put(gpara::kTec, on);
}

// A negative target keeps its two's complement pattern in the unsigned word: -100 is sent as
// 0xFFFFFF9C.
HRESULT GImpl::bSetTecTarget(int32_t target) {
    return PutIfHas(gpara::kTecTarget, static_cast<uint32_t>(target));
}

HRESULT GImpl::bSetFan(uint16_t speed) {
    return PutIfHas(gpara::kFan, speed);
}

HRESULT GImpl::SetConversionGain(uint8_t value) {
    if (!HasFlag(MF_CG | MF_HDR)) return E_NOTIMPL;
    return Put(gpara::kConversionGain, value);
}

HRESULT GImpl::SetBlackLevelInternal(uint16_t value) {
    return PutIfHas(gpara::kBlackLevel, value);
}

HRESULT GImpl::bGetTemperature(int16_t* tenths) {
    if (!HasFlag(MF_TEMPERATURE)) return E_NOTIMPL;
    if (!tenths) return E_POINTER;
    uint32_t value = kTemperatureBeforeReading;
    // A failed read puts the marker back, so the test below turns it into E_FAIL whatever the call
    // left in value.
    if (Get(gpara::kTemperature, value) < 0) value = kTemperatureBeforeReading;
    // Only the low 16 bits count, taken as signed: 0xFFCE is -50, and the marker comes out as
    // -2732 again. The caller's variable is written only for an accepted reading.
    const auto reading = static_cast<int16_t>(value & 0xFFFF);
    if (reading <= kNoTemperatureReading) return E_FAIL;
    *tenths = reading;
    return S_OK;
}

HRESULT GImpl::ApplyLowNoise() {
    if (!HasFlag(MF_LOWNOISE)) return E_NOTIMPL;
    return Put(gpara::kLowNoise, GetLowNoise() ? 1 : 0);
}

// ---- the camera's image processor ----

HRESULT GImpl::IspSetWB(const int32_t gains[3]) {
    if (!gains) return E_POINTER;
    return PutRecord(gpara::kWbGains,
                     Words(static_cast<uint32_t>(gains[0]), static_cast<uint32_t>(gains[1]),
                           static_cast<uint32_t>(gains[2])));
}

// There is no result to report, so a null pointer is silently ignored.
void GImpl::IspSetBB(const uint16_t offsets[3]) {
    if (!offsets) return;
    PutRecord(gpara::kBlackBalance, Words(offsets[0], offsets[1], offsets[2]));
}

// Packs the nine elements as 16-bit integers in the host's byte order. 1.0 becomes 1023, stored as
// FF 03 on a little-endian machine. The conversion comes before the session check and touches only
// the local buffer.
HRESULT GImpl::IspSetMatrix(const double matrix[9]) {
    if (!matrix) return E_POINTER;
    uint8_t bytes[kMatrixBytes];
    for (int i = 0; i < 9; ++i) {
        const int16_t element = MatrixElement(matrix[i]);
        std::memcpy(bytes + 2 * i, &element, 2);
    }
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    return camera->WriteGigeId(static_cast<int32_t>(gpara::kColorMatrix), bytes,
                               static_cast<int32_t>(sizeof bytes), false, GCam::kDefaultTimeoutMs);
}

HRESULT GImpl::IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return PutRecord(gpara::kAwbRect, Words(a, b, c, d));
}

HRESULT GImpl::IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return PutRecord(gpara::kAeRect, Words(a, b, c, d));
}

void GImpl::IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    PutRecord(gpara::kAbbRect, Words(a, b, c, d));
}

// The table must hold 1 << bitDepth entries, since that many are read without any length to check
// against. Up to 8 bits each entry is sent as one byte, above that as two: 8 bits make 256 bytes,
// 12 bits make 8192.
HRESULT GImpl::IspSetGamma(const uint16_t* table, uint32_t bitDepth) {
    if (!table) return E_POINTER;
    // Bounds both the shift and the buffer; the largest accepted depth, 16, needs 131072 bytes.
    if (bitDepth == 0 || bitDepth > 16) return E_INVALIDARG;
    const size_t entries = size_t{1} << bitDepth;
    const size_t width = bitDepth < 9 ? 1 : 2;
    std::vector<uint8_t> bytes(entries * width);
    for (size_t i = 0; i < entries; ++i) {
        if (width == 1)
            bytes[i] = static_cast<uint8_t>(table[i]);
        else
            std::memcpy(&bytes[2 * i], &table[i], 2);
    }
    HRESULT hr;
    const std::shared_ptr<GCam> camera = Session(hr);
    if (!camera) return hr;
    return camera->WriteGigeId(static_cast<int32_t>(gpara::kGamma), bytes.data(),
                               static_cast<int32_t>(bytes.size()), false, GCam::kDefaultTimeoutMs);
}

bool GImpl::IsNewIsp() const {
    const GDesc* desc = Desc();
    return desc && (desc->flags2 & kFlags2NewIsp);
}

uint32_t GImpl::QueryDeviceA() {
    // Non-zero: the camera takes the tone table. The description's bit says
    // the tone stays in software.
    const GDesc* desc = Desc();
    // Without a camera the answer is 0, the same as for a tone kept in software.
    return desc && !(desc->flags2 & kFlags2ToneInSoftware) ? 1 : 0;
}

uint32_t GImpl::QueryDeviceFlag() {
    const GDesc* desc = Desc();
    return desc && (desc->flags2 & kFlags2DeviceFlag) ? 1 : 0;
}

// ---- stream controls ----

HRESULT GImpl::Pause(uint8_t on) {
    // The host's stream control goes first, then the camera's own pause. Only the camera's answer
    // is returned, so a failure of the first request goes unreported.
    Put(kStreamPause, on);
    return Put(gpara::kPause, on);
}

HRESULT GImpl::DdrFlush() {
    // As in Pause, the stream on the host is told before the camera and its result is dropped.
    Put(kStreamFlush, 0);
    return Put(gpara::kDdrFlush, 1);
}

HRESULT GImpl::bSetDdrRealtime(uint8_t on) {
    // Writes the same wait percentage as ApplyTriggerMode, so whichever of the two ran last
    // decides: 0 with real time on, 1 with it off.
    Put(kStreamWaitPercent, on ? 0 : 1);
    return Put(gpara::kRealTime, on ? 1 : 0);
}

// ---- camera-side processing ----

bool GImpl::HasHwSharpening() {
    return Has(gpara::kSharpening);
}

// Sends without asking HasHwSharpening first. Only the strength reaches the camera; the other two
// arguments are ignored.
HRESULT GImpl::SetSharpening(uint16_t strength, uint8_t, uint8_t) {
    return Put(gpara::kSharpening, strength);
}

bool GImpl::HasDenoise() {
    return Has(gpara::kDenoise);
}

HRESULT GImpl::SetDenoiseInternal(uint8_t value) {
    return Put(gpara::kDenoise, value);
}

bool GImpl::HasSequencer() {
    return Has(gpara::kSequencer);
}

uint32_t GImpl::QueryHwPercent() {
    return Has(gpara::kAePercent) ? 1 : 0;
}

HRESULT GImpl::SetHwPercent(uint8_t percent) {
    return Put(gpara::kAePercent, percent);
}

bool GImpl::HasAntiShutter() {
    return Has(gpara::kAntiShutter);
}

HRESULT GImpl::SetAntiShutter(uint8_t value) {
    return Put(gpara::kAntiShutter, value);
}

// One listed delay is enough, so true does not promise that each of the delay setters has its
// parameter.
bool GImpl::HasDelays() {
    return Has(gpara::kExpoPostDelay) || Has(gpara::kExpoPreDelay) || Has(gpara::kLineDelay);
}

HRESULT GImpl::SetExpoPostDelay(uint32_t us) {
    return Put(gpara::kExpoPostDelay, us);
}

HRESULT GImpl::SetExpoPreDelay(uint32_t us) {
    return Put(gpara::kExpoPreDelay, us);
}

HRESULT GImpl::SetLinePostDelay(uint32_t value) {
    return Put(gpara::kLineDelay, value);
}

HRESULT GImpl::SetLinePreDelay(uint32_t value) {
    return Put(gpara::kLineDelay, value);
}

HRESULT GImpl::GetNetParam22(uint32_t* value) {
    if (!value) return E_POINTER;
    return Get(gpara::kNetParam22, *value);
}

HRESULT GImpl::SetGlobalResetInternal(uint8_t on) {
    return Put(gpara::kGlobalReset, on);
}

bool GImpl::HasGlobalReset() {
    return Has(gpara::kGlobalReset);
}

// ---- sequencer, hardware events, test pattern, level range ----

HRESULT GImpl::GetSequencerOn(uint8_t* on) {
    // Support is checked before the pointer, so an unsupported camera answers E_NOTIMPL even for a
    // null argument. The result is written only after a successful read, with any non-zero value
    // reduced to 1.
    if (!HasSequencer()) return E_NOTIMPL;
    if (!on) return E_POINTER;
    uint32_t value = 0;
    const HRESULT hr = Get(gpara::kSequencer, value);
    if (hr < 0) return hr;
    *on = value ? 1 : 0;
    return S_OK;
}

HRESULT GImpl::SetSequencerOn(uint8_t on) {
    return PutIfHas(gpara::kSequencer, on);
}

HRESULT GImpl::SetSequencerNumber(uint16_t n) {
    if (!HasSequencer()) return E_NOTIMPL;
    return Put(gpara::kSequencerNumber, n);
}

// Index and time share one record, so an entry of the sequence is addressed and set in one
// request.
HRESULT GImpl::SetSequencerExpoTime(uint16_t index, uint32_t us) {
    if (!HasSequencer()) return E_NOTIMPL;
    return PutRecord(gpara::kSequencerTime, Words(index, us));
}

HRESULT GImpl::SetSequencerExpoGain(uint16_t index, uint16_t percent) {
    if (!HasSequencer()) return E_NOTIMPL;
    return PutRecord(gpara::kSequencerGain, Words(index, percent));
}

HRESULT GImpl::GetHwEvent(uint16_t) {
    return 0;
}

HRESULT GImpl::SetHwEvent(uint16_t id, uint8_t on) {
    if (!HasFlag(MF_EVENT_HARDWARE)) return E_NOTIMPL;
    return PutRecord(gpara::kHwEvent, Words(id, on));
}

HRESULT GImpl::SetTestPattern(uint16_t value) {
    return PutIfHas(gpara::kTestPattern, value);
}

HRESULT GImpl::bEnableLevelRange(uint8_t) {
    return S_OK;  // the pipeline keeps the level range in software
}

HRESULT GImpl::bWriteLevelRange(int16_t, const DeviceRect*, const uint16_t*, const uint16_t*) {
    return S_OK;
}

HRESULT GImpl::GetNetParam1024(uint32_t* value) {
    if (!value) return E_POINTER;
    return Get(gpara::kNetParam1024, *value);
}

HRESULT GImpl::GetNetParam1025(uint32_t* value) {
    if (!value) return E_POINTER;
    return Get(gpara::kNetParam1025, *value);
}

// ---- cooler voltage, light source ----

int32_t GImpl::bGetTecVoltage() {
    // A failed read and a negative value both give 0: an answer of 0xFFFFFFFF is -1 as a signed
    // number and is clamped.
    uint32_t value = 0;
    if (Get(gpara::kTecVoltage, value) < 0) return 0;
    const auto volts = static_cast<int32_t>(value);
    return volts < 0 ? 0 : volts;
}

HRESULT GImpl::SetTecVoltageMax(uint16_t value) {
    return PutIfHas(gpara::kTecVoltage, value);
}

HRESULT GImpl::SetLightSourceInternal(uint16_t level) {
    // Both the model flag and the table entry are needed; either alone is not enough.
    if (!HasFlag(MF_LIGHTSOURCE) || !Has(gpara::kLightSource)) return E_NOTIMPL;
    return Put(gpara::kLightSource, level);
}

// ---- high dynamic range, overclock, sensor, stage, defects ----

bool GImpl::HasHdr() {
    // The three parameters count only together, so a camera that lists just some of them is
    // treated as having no support.
    return Has(gpara::kHdrK) && Has(gpara::kHdrB) && Has(gpara::kHdrThreshold);
}

HRESULT GImpl::SetHdrKbInternal(uint16_t k, uint16_t b) {
    if (!HasHdr()) return E_NOTIMPL;
    // The two values are separate requests. If the first fails the second is not sent; if the
    // second fails, the first has already gone out.
    const HRESULT hr = Put(gpara::kHdrK, k);
    if (hr < 0) return hr;
    return Put(gpara::kHdrB, b);
}

HRESULT GImpl::SetHdrThresholdInternal(uint16_t value) {
    if (!HasHdr()) return E_NOTIMPL;
    return Put(gpara::kHdrThreshold, value);
}

HRESULT GImpl::SetOverclockInternal(uint32_t level) {
    // Must come before the range test: GetOverclockMax answers 0 for a missing parameter, so a
    // level of 0 would pass it.
    if (!Has(gpara::kOverclock)) return E_NOTIMPL;
    if (level > GetOverclockMax()) return E_INVALIDARG;
    return Put(gpara::kOverclock, level & 0xFF);
}

uint32_t GImpl::GetOverclockMax() {
    const GDesc* desc = Desc();
    const ParaEntry* p = desc ? ParaOf(*desc, gpara::kOverclock) : nullptr;
    return p ? static_cast<uint32_t>(p->max) : 0;
}

HRESULT GImpl::ResetSensor() {
    return PutIfHas(gpara::kResetSensor, 1);
}

HRESULT GImpl::SetXY(int32_t x, int32_t y) {
    return PutRecord(gpara::kXY, Words(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

HRESULT GImpl::ResetDefect() {
    if (!HasHwDefect()) return E_NOTIMPL;
    return Put(gpara::kHwDefect, kDefectReset);
}

bool GImpl::HasLowPower() {
    return Has(gpara::kLowPower);
}

HRESULT GImpl::SetLowPowerInternal(uint8_t on) {
    return Put(gpara::kLowPower, on);
}

HRESULT GImpl::PutCtrlReg(uint16_t reg, uint16_t value) {
    return PutRecord(gpara::kLensPair, Words(reg, value));
}

HRESULT GImpl::GetCtrlReg(uint16_t, uint16_t* value) {
    if (!value) return E_POINTER;
    uint32_t answer = 0;
    const HRESULT hr = Get(gpara::kLensRead, answer);
    if (hr < 0) return hr;
    *value = static_cast<uint16_t>(static_cast<int16_t>(answer & 0xFFFF));
    return S_OK;
}

// Returns a copy of at most the first 32 offsets, so the result does not depend on the camera
// staying alive; empty without a camera.
std::vector<uint16_t> GImpl::DefectOffsets() {
    const GDesc* desc = Desc();
    if (!desc) return {};
    const size_t n = std::min(desc->ispoffset.size(), kIspOffsetsMax);
    return std::vector<uint16_t>(desc->ispoffset.begin(), desc->ispoffset.begin() + n);
}

// Either the model's flag or the description's bit is enough.
bool GImpl::HasHwDefect() {
    const GDesc* desc = Desc();
    return HasFlag(MF_HW_DEFECT) || (desc && (desc->flags2 & kFlags2HwDefect));
}

HRESULT GImpl::SetHwDefect(uint8_t on) {
    // The switch cannot be passed on as it is: 1 is the reset value of this parameter, so on is
    // sent as 2.
    return Put(gpara::kHwDefect, on ? kDefectOn : 0);
}

HRESULT GImpl::GigeVendor(const OrvixcamVendorCommand& command, int32_t) {
    ValueWords words{};
    // The copy takes the size of ValueWords, so the command's word array must hold at least that
    // many bytes.
    std::memcpy(words.data(), command.word, sizeof words);
    return PutRecord(gpara::kVendor, words);
}

bool GImpl::HasReadoutMode() {
    return Has(gpara::kReadoutMode);
}

HRESULT GImpl::SetReadoutModeInternal(uint8_t mode) {
    return Put(gpara::kReadoutMode, mode);
}

// ---- PlBase ----

int GImpl::ReadFrame(FrontBuffer&, uint32_t, uint32_t, const PlRect*, const std::atomic<uint8_t>*) {
    return -1;  // frames arrive through the hand-off
}

void GImpl::WriteDeviceData(const uint8_t* data, uint32_t length) {
    // Asks for a camera but not for an open session; without a camera the data is dropped
    // silently.
    if (const std::shared_ptr<GCam> camera = Camera()) camera->SetPendingData(data, length);
}

// Each output pointer may be null and is then skipped; without a description the others receive 0.
void GImpl::GetTriggerLimits(uint32_t* percent, uint32_t* addMs, uint32_t* third) const {
    const GDesc* desc = Desc();
    if (percent) *percent = desc ? desc->aux0 : 0;
    if (addMs) *addMs = desc ? desc->aux1 : 0;
    if (third) *third = desc ? desc->aux2 : 0;
}

// Packs the limits in one word, the maximum in the upper half and the minimum in the lower: 12 and
// 3 give 0x000C0003. 0 means the camera lists no such parameter, or that both limits are 0.
uint32_t GImpl::CoolerVoltageRange() const {
    const GDesc* desc = Desc();
    const ParaEntry* p = desc ? ParaOf(*desc, gpara::kTecVoltage) : nullptr;
    if (!p) return 0;
    // The mask keeps the sign bits of a negative minimum out of the upper half: -1 becomes 0xFFFF
    // and the maximum stays intact.
    return (static_cast<uint32_t>(p->max) << 16) | (static_cast<uint32_t>(p->min) & 0xFFFF);
}

bool GImpl::IoCapability() {
    const GDesc* desc = Desc();
    return desc && (desc->flags2 & kFlags2IoCapability);
}

}  // namespace vandrel
