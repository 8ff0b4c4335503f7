/*
 * Drives one UVC camera whose device id fixes, at construction, a kind from 3 to 6 and, for some
 * ids, an extension-unit object. Many setters and getters go through routedRange(), routedSet()
 * and routedGet(), which look up uvcRoute() for that kind and hand the request to a standard
 * control, the extension unit or a tunnel; other operations choose by kind in their own body. The
 * capture object m_oc is the shared state: without it, writes do nothing and reads give fixed
 * answers. stopSCMOSCamera() destroys it, so a stopped object cannot be started again.
 */
#include "camera/uvc/zxscmos_mac.h"

#include <algorithm>
#include <cmath>

#include "camera/uvc/exposure_code.h"
#include "camera/uvc/zxscmos_xu_models.h"

namespace {

struct KindRule {
    // Unused slots are null and end the list; a full row, such as the one for kind 6, is ended by
    // the count instead.
    const char* substrings[14];
    int kind;
};

// Tested in this order, the first hit deciding; none: kind 3.
const KindRule kKindRules[] = {
    {{"50010547"}, 4},
    {{"0547abce", "0547abcd"}, 5},
    {{"0547ab01", "0547ab02", "0547ab03", "0547ab04", "0547ab05", "0547ab07", "0547ab0c",
      "0547ab08", "0547ab09", "0547ab0a", "0547ab0b", "0547ab0d", "0547ab0e", "0547ab0f"},
     6},
};

// The match is case-sensitive and may fall anywhere in the id, so table entries must be lower-case
// like the ids. It stops at the first null slot or after count slots.
bool containsAny(const QString& id, const char* const* substrings, int count) {
    for (int i = 0; i < count && substrings[i]; ++i)
        if (id.contains(QLatin1String(substrings[i]))) return true;
    return false;
}

// Gives the model classes one common function signature, so the rule table can hold plain pointers
// and an object is built only once its rule has matched.
template <class Model>
std::unique_ptr<ZXSCMOSXUMAC> makeModel() {
    return std::make_unique<Model>();
}

struct ExtensionUnitRule {
    const char* substrings[2];
    std::unique_ptr<ZXSCMOSXUMAC> (*make)();
};

// Tested in this order; "aa47921b" is kept although the device list never
// accepts that id.
const ExtensionUnitRule kExtensionUnitRules[] = {
    {{"0a47510a"}, makeModel<XuModelA>},
    {{"aa47510b", "aa47510c"}, makeModel<XuModelB>},
    {{"0a47310a", "aa47310b"}, makeModel<XuModelC>},
    {{"aa47210a", "aa47210b"}, makeModel<XuModelD>},
    {{"aa47210c"}, makeModel<XuModelE>},
    {{"aa47830a", "aa47830b"}, makeModel<XuModelF>},
    {{"aa47921b"}, makeModel<XuModelG>},
    {{"aa4712aa", "aa4712ab"}, makeModel<XuModelH>},
    {{"aa471301"}, makeModel<XuModelI>},
};

// Ids that never get automatic exposure.
bool neverAutoExposure(const QString& id) {
    // Both ids are also excluded in decideKind(), so the two places must be changed together.
    return id.contains(QLatin1String("0ac83420")) || id.contains(QLatin1String("0ac83450"));
}

// Penvok and dralix indices of the controls that are not routed by table.
constexpr int kPenvokColourMode = 1, kPenvokHFlip = 3, kPenvokVFlip = 4, kPenvokPower = 6;
constexpr int kPenvokAutoExposure = 7, kPenvokWhiteBalance = 8;
// The order is that of the values in setROI(): left, right, top, bottom.
constexpr int kPenvokRoi[4] = {113, 114, 115, 116};
// The ROI indices take left, width, top and height in that order; they are not consecutive, as 9
// is left out.
constexpr int kDralixHFlip = 2, kDralixVFlip = 3, kDralixRoi[4] = {6, 7, 8, 10};
// Index 10 is also the last ROI index, so the value that dralix_put() writes again sits in the
// slot setROI() fills with the height.
constexpr int kDralixRuleIndex = 10, kDralixWhiteBalance = 16, kDralixAutoExposure = 19;
constexpr int kDralixPower = 27, kDralixColourMode = 32;

// Drops the fraction towards zero: 110.75 gives 110 and -0.5 gives 0.
long truncated(double v) {
    return static_cast<long>(std::trunc(v));
}

}  // namespace

// The kind comes first because it decides whether the camera is asked about its automatic modes.
// The callback and the extension unit come last because both need the capture object.
ZXSCMOSMAC::ZXSCMOSMAC(const QString& id, const UvcPlatform& platform, QObject* parent)
    : ZxSCMOS(parent), m_id(id) {
    decideKind();
    m_oc = ZXSCMOSOC::init(id.toUtf8().toStdString(), platform.backend, platform.transports);
    // The object stays usable as a stub: kind and support flags are those from decideKind(), and
    // startSCMOSCamera() returns false.
    if (!m_oc) return;
    if (m_kind == 3) {
        // Asking switches the automatic modes on.
        m_aeSupported = !neverAutoExposure(m_id) && m_oc->isAutoExposureSupport();
        // For kind 3 these answers replace the flags from decideKind(). An id ruled out by
        // neverAutoExposure() is not even asked about exposure, so the query's side effect does
        // not happen for it.
        m_awbSupported = m_oc->isWhiteBalanceSupport();
    }
    m_oc->installCallBack(&ZxSCMOS::eventCallback, this);
    chooseExtensionUnit();
}

ZXSCMOSMAC::~ZXSCMOSMAC() {
    // Does nothing after an explicit stop, since m_oc is then already null.
    stopSCMOSCamera();
}

// Sets the kind and provisional support flags from the id alone, without touching the camera.
// Kinds 4 to 6 keep their flags; for kind 3 the constructor replaces them once a capture object
// exists.
void ZXSCMOSMAC::decideKind() {
    for (const KindRule& rule : kKindRules) {
        if (!containsAny(m_id, rule.substrings, 14)) continue;
        m_kind = rule.kind;
        m_aeSupported = m_awbSupported = true;
        return;
    }
    m_kind = 3;
    // Matters just when no capture object could be made: it is then what the two support queries
    // report.
    const bool both =
        (m_id.contains(QLatin1String("0bda3038")) || m_id.contains(QLatin1String("0bda3036"))) &&
        !m_id.contains(QLatin1String("0ac83420")) && !m_id.contains(QLatin1String("0ac83450"));
    m_aeSupported = m_awbSupported = both;
}

// Makes the model of the first matching rule. With no match m_xu stays null, and XuOrPlain routes
// use the standard controls.
void ZXSCMOSMAC::chooseExtensionUnit() {
    for (const ExtensionUnitRule& rule : kExtensionUnitRules) {
        if (!containsAny(m_id, rule.substrings, 2)) continue;
        m_xu = rule.make();
        // The unit holds a pointer into the capture object's side, which is why stopSCMOSCamera()
        // clears it before releasing m_oc.
        m_xu->setControl(m_oc->cameraControl());
        m_xuFlag = true;
        return;
    }
}

// ---- lifecycle -------------------------------------------------------------

bool ZXSCMOSMAC::startSCMOSCamera() {
    if (!m_oc) return false;
    // The extension unit must know the current frame size before the preview starts; this also
    // runs again after a resolution change.
    if (m_xu) {
        const QList<QSize> sizes = m_oc->getReso();
        const QSize current = m_oc->getRes();
        int maxW = 0, maxH = 0;
        // Width and height are maximised separately: 1600x1200 and 1920x1080 together give
        // 1920x1200.
        for (const QSize& s : sizes) {
            maxW = std::max(maxW, s.width());
            maxH = std::max(maxH, s.height());
        }
        const int w = current.width(), h = current.height();
        m_xu->setSizes(w, h, maxW, maxH);
        // The exposure window spans 40 % to 60 % of each side. At 1280x720 it is left 512, top
        // 288, right 768, bottom 432. The products are formed as int and narrowed to 16 bits after
        // the division.
        const int16_t bottom = static_cast<int16_t>(h * 600 / 1000);
        m_xu->setExpRoi(static_cast<int16_t>(w * 400 / 1000), static_cast<int16_t>(h * 400 / 1000),
                        static_cast<int16_t>(w * 600 / 1000), bottom);
        m_xu->put(xuid::kRoiBottom, bottom);
    }
    m_oc->startPreview();
    // Success is judged by whether the camera is running.
    return m_oc->isCameraRunning();
}

void ZXSCMOSMAC::stopSCMOSCamera() {
    // Makes a second call harmless, which the destructor relies on.
    if (!m_oc) return;
    // The camera is stopped before its owner is released. m_xu itself survives with a null
    // control, so code that uses it must check m_oc first; m_xuFlag also keeps its value.
    m_oc->stopCamera();
    if (m_xu) m_xu->setControl(nullptr);  // the control object went with the capture object
    m_oc.reset();
}

QList<QSize> ZXSCMOSMAC::getSupportResolution() {
    return m_oc ? m_oc->getReso() : QList<QSize>();
}

void ZXSCMOSMAC::setPreviewResolution(int index) {
    if (!m_oc) return;
    // The preview is stopped before the new index is chosen. Going through startSCMOSCamera()
    // instead of startPreview() also recomputes the extension unit's sizes and exposure window.
    m_oc->stopPreview();
    m_oc->setPreviewRes(index);
    startSCMOSCamera();
}

QSize ZXSCMOSMAC::getResolution() {
    return m_oc ? m_oc->getRes() : QSize(0, 0);
}

// ---- tunnels ---------------------------------------------------------------
// Each access rides standard controls with a protocol of the camera's own, so
// its requests go to the camera as they are (raw).

void ZXSCMOSMAC::penvokPut(int index, long value) {
    // The scope covers both writes, so the index and the value are sent raw alike.
    UVCCameraControl::RawScope raw(m_oc->cameraControl());
    // The index must go first, since it selects what the hue write applies to. Callers must have
    // checked m_oc.
    m_oc->setGamma(index);
    m_oc->setHue(value);
}

long ZXSCMOSMAC::penvokGet(int index) {
    UVCCameraControl::RawScope raw(m_oc->cameraControl());
    // Stays 0 if the read stores nothing.
    int64_t v = 0;
    m_oc->setGamma(index);
    m_oc->getHue(&v);
    return static_cast<long>(v);
}

void ZXSCMOSMAC::dralixPut(int index, long value) {
    UVCCameraControl::RawScope raw(m_oc->cameraControl());
    m_oc->setRoll(index);
    m_oc->setZoom(value);
}

long ZXSCMOSMAC::dralixGet(int index) {
    UVCCameraControl::RawScope raw(m_oc->cameraControl());
    int64_t v = 0;
    m_oc->setRoll(index);
    m_oc->getZoom(&v);
    return static_cast<long>(v);
}

void ZXSCMOSMAC::dralixRange(int index, long* min, long* max, long* def) {
    UVCCameraControl::RawScope raw(m_oc->cameraControl());
    int64_t lo = 0, hi = 0, d = 0;
    // One selection serves the three reads below: the minimum comes back in hue, the maximum in
    // the digital multiplier and the default in the white-balance component.
    m_oc->setRoll(index);
    m_oc->getHue(&lo);
    m_oc->getDigitalMultiplier(&hi);
    m_oc->getWBComponent(&d);
    if (min) *min = static_cast<long>(lo);
    if (max) *max = static_cast<long>(hi);
    if (def) *def = static_cast<long>(d);
}

void ZXSCMOSMAC::dralix_put(int index, long value) {
    // Checked here because this method is public; the private tunnel methods leave the check to
    // their callers.
    if (!m_oc) return;
    dralixPut(index, value);
    // Writing 2 to index 16 while index 10 reads 480 leads to a second write of 480 to index 10.
    // With another index or value, or when index 10 reads 0, nothing more is written.
    if (index != kDralixWhiteBalance || value != 2) return;
    const long again = dralixGet(kDralixRuleIndex);
    // Uses the bare tunnel write, so the rule is not entered again.
    if (again != 0) dralixPut(kDralixRuleIndex, again);
}

// ---- routed controls -------------------------------------------------------

namespace {

// The member functions behind one standard control; range takes its arguments as default, minimum,
// maximum.
struct PlainOps {
    void (ZXSCMOSOC::*range)(int64_t*, int64_t*, int64_t*);
    void (ZXSCMOSOC::*get)(int64_t*);
    void (ZXSCMOSOC::*set)(int64_t);
};

// The enum value is the subscript, so the rows must stay in the order of UvcPlain. Row 0 is a
// placeholder for a route without a standard control.
const PlainOps* plainOps(UvcPlain plain) {
    static const PlainOps kOps[] = {
        {nullptr, nullptr, nullptr},
        {&ZXSCMOSOC::rangeDefExposureTime, &ZXSCMOSOC::getExposureTime,
         &ZXSCMOSOC::setExposureTime},
        {&ZXSCMOSOC::rangeDefGain, &ZXSCMOSOC::getGain, &ZXSCMOSOC::setGain},
        {&ZXSCMOSOC::rangeDefColorTempture, &ZXSCMOSOC::getColorTempture,
         &ZXSCMOSOC::setColorTempture},
        {&ZXSCMOSOC::rangeDefHue, &ZXSCMOSOC::getHue, &ZXSCMOSOC::setHue},
        {&ZXSCMOSOC::rangeDefSaturation, &ZXSCMOSOC::getSaturation, &ZXSCMOSOC::setSaturation},
        {&ZXSCMOSOC::rangeDefBrightness, &ZXSCMOSOC::getBrightness, &ZXSCMOSOC::setBrightness},
        {&ZXSCMOSOC::rangeDefContrast, &ZXSCMOSOC::getContrast, &ZXSCMOSOC::setContrast},
        {&ZXSCMOSOC::rangeDefGamma, &ZXSCMOSOC::getGamma, &ZXSCMOSOC::setGamma},
        {&ZXSCMOSOC::rangeDefSharpness, &ZXSCMOSOC::getSharpness, &ZXSCMOSOC::setSharpness},
        {&ZXSCMOSOC::rangeDefFocus, &ZXSCMOSOC::getFocus, &ZXSCMOSOC::setFocus},
    };
    const auto i = static_cast<size_t>(plain);
    // A negative enum value becomes a huge size_t and fails the bound as well, so callers need to
    // check for null only.
    return i > 0 && i < sizeof kOps / sizeof kOps[0] ? &kOps[i] : nullptr;
}

}  // namespace

void ZXSCMOSMAC::plainRange(UvcPlain plain, long* min, long* max, long* def) {
    const PlainOps* ops = plainOps(plain);
    if (!ops) return;
    // The order changes here: the capture object delivers the default first, while this class
    // passes minimum, maximum, default. Outputs the device does not fill become 0.
    int64_t d = 0, lo = 0, hi = 0;
    (m_oc.get()->*ops->range)(&d, &lo, &hi);
    if (min) *min = static_cast<long>(lo);
    if (max) *max = static_cast<long>(hi);
    if (def) *def = static_cast<long>(d);
}

void ZXSCMOSMAC::plainSet(UvcPlain plain, long value) {
    if (const PlainOps* ops = plainOps(plain)) (m_oc.get()->*ops->set)(value);
}

long ZXSCMOSMAC::plainGet(UvcPlain plain) {
    const PlainOps* ops = plainOps(plain);
    if (!ops) return 0;
    int64_t v = 0;
    (m_oc.get()->*ops->get)(&v);
    return static_cast<long>(v);
}

bool ZXSCMOSMAC::exposureIsCoded(const UvcRoute& route) const {
    // With an extension unit the same route goes through the unit, where no conversion is applied.
    return route.via == UvcVia::XuOrPlain && !m_xu && route.plain == UvcPlain::Exposure;
}

// Fills in the non-null outputs according to the control's route. Without a capture object, or on
// a route without a range, they keep the caller's values, so callers can preset a marker such as
// -1.
void ZXSCMOSMAC::routedRange(UvcRouted control, long* min, long* max, long* def) {
    if (!m_oc) return;
    const UvcRoute& r = uvcRoute(control, m_kind);
    if (r.rangeless) return;
    // Answered from the route table without asking the camera, whichever way the values travel.
    if (r.fixedRange) {
        if (min) *min = r.min;
        if (max) *max = r.max;
        if (def) *def = r.def;
        return;
    }
    switch (r.via) {
        case UvcVia::Plain:
            plainRange(r.plain, min, max, def);
            return;
        case UvcVia::XuOrPlain:
            if (!m_xu) {
                plainRange(r.plain, min, max, def);
                return;
            }
            [[fallthrough]];
        case UvcVia::Xu: {
            if (!m_xu) return;
            // Seeded with the caller's values, so an output the unit leaves alone is handed back
            // unchanged. Null is passed on for parts the caller did not ask for.
            int64_t lo = min ? *min : 0, hi = max ? *max : 0, d = def ? *def : 0;
            m_xu->range(static_cast<uint32_t>(r.index), min ? &lo : nullptr, max ? &hi : nullptr,
                        def ? &d : nullptr);
            if (min) *min = static_cast<long>(lo);
            if (max) *max = static_cast<long>(hi);
            if (def) *def = static_cast<long>(d);
            return;
        }
        case UvcVia::Dralix:
            dralixRange(r.index, min, max, def);
            return;
        case UvcVia::FocusLow:
        case UvcVia::FocusHigh: {
            long lo = 0, hi = 0, d = 0;
            plainRange(UvcPlain::Focus, &lo, &hi, &d);
            // Two controls share the one focus number, a byte each: a maximum of 0x03FF is
            // reported as 0xFF for the low control and 3 for the high one.
            const int shift = r.via == UvcVia::FocusLow ? 0 : 8;
            if (min) *min = (lo >> shift) & 0xFF;
            if (max) *max = (hi >> shift) & 0xFF;
            if (def) *def = (d >> shift) & 0xFF;
            return;
        }
        // Penvok routes end here too: that tunnel has no range read, so their ranges can come only
        // from the table.
        default:
            return;
    }
}

void ZXSCMOSMAC::routedSet(UvcRouted control, long value) {
    if (!m_oc) return;
    const UvcRoute& r = uvcRoute(control, m_kind);
    switch (r.via) {
        case UvcVia::Plain:
            plainSet(r.plain, value);
            return;
        case UvcVia::XuOrPlain:
            if (!m_xu) {
                // Converts the local copy to the camera's code; routedGet() applies powExpTime()
                // on the way back. Both must use the same condition, or a value written would not
                // read back in the same unit.
                if (exposureIsCoded(r)) logExpTime(&value);
                plainSet(r.plain, value);
                return;
            }
            [[fallthrough]];
        case UvcVia::Xu:
            if (m_xu) m_xu->put(static_cast<uint32_t>(r.index), value);
            return;
        case UvcVia::Penvok:
            penvokPut(r.index, value);
            return;
        case UvcVia::Dralix:
            dralixPut(r.index, value);
            return;
        case UvcVia::FocusLow:
            // Reads the current focus to keep the other byte: with focus 0x1234, a low value of
            // 0x56 writes 0x1256.
            plainSet(UvcPlain::Focus, (plainGet(UvcPlain::Focus) & 0xFF00) | value);
            return;
        case UvcVia::FocusHigh:
            // The counterpart for the high byte: focus 0x1234 and value 0x56 write 0x5634.
            // Shifting as unsigned long avoids shifting a negative number.
            plainSet(UvcPlain::Focus, static_cast<long>(static_cast<unsigned long>(value) << 8) |
                                          (plainGet(UvcPlain::Focus) & 0xFF));
            return;
        default:
            return;
    }
}

long ZXSCMOSMAC::routedGet(UvcRouted control) {
    if (!m_oc) return 0;
    const UvcRoute& r = uvcRoute(control, m_kind);
    switch (r.via) {
        case UvcVia::Plain:
            return plainGet(r.plain);
        case UvcVia::XuOrPlain:
            if (!m_xu) {
                long v = plainGet(r.plain);
                if (exposureIsCoded(r)) powExpTime(&v);
                return v;
            }
            [[fallthrough]];
        case UvcVia::Xu: {
            // An extension-unit route on a camera without a unit reads as 0, and routedSet()
            // ignores it.
            if (!m_xu) return 0;
            int64_t v = 0;
            m_xu->get(static_cast<uint32_t>(r.index), &v);
            return static_cast<long>(v);
        }
        case UvcVia::Penvok:
            return penvokGet(r.index);
        case UvcVia::Dralix:
            return dralixGet(r.index);
        case UvcVia::FocusLow:
            return plainGet(UvcPlain::Focus) & 0xFF;
        case UvcVia::FocusHigh:
            // The mask after the shift also removes sign bits, so the result is always 0 to 255.
            return (plainGet(UvcPlain::Focus) >> 8) & 0xFF;
        default:
            return 0;
    }
}

// ---- the operations --------------------------------------------------------

void ZXSCMOSMAC::setAutoExposure(bool on) {
    // An unsupported camera is left alone, so no mode request is sent to it.
    if (!m_oc || !m_aeSupported) return;
    switch (m_kind) {
        case 3:
            // For kind 3 the extension unit takes precedence over the standard control when there
            // is one.
            if (m_xu)
                m_xu->put(xuid::kAutoExposure, on ? 1 : 0);
            else
                m_oc->setAutoExposure(on ? 1 : 0);
            break;
        case 4:
            penvokPut(kPenvokAutoExposure, on ? 1 : 0);
            break;
        // Kinds 5 and 6, as decideKind() yields nothing beyond 3 to 6.
        default:
            dralixPut(kDralixAutoExposure, on ? 1 : 0);
            break;
    }
}

// Like the other short range methods below, accepts null for parts that are not wanted;
// routedRange() skips them.
void ZXSCMOSMAC::getDefaultTarget(long* min, long* max, long* def) {
    routedRange(UvcRouted::Target, min, max, def);
}
void ZXSCMOSMAC::setTarget(long value) {
    routedSet(UvcRouted::Target, value);
}
long ZXSCMOSMAC::getExposureTime() {
    return routedGet(UvcRouted::ExposureTime);
}

void ZXSCMOSMAC::getDefaultExposureTime(long* min, long* max, long* def) {
    if (!m_oc) return;
    // The range is read once and kept. A device value of -1 looks the same as unread, so it is
    // fetched again on the next call.
    if (m_expMin == -1 || m_expMax == -1 || m_expDef == -1) {
        long lo = m_expMin, hi = m_expMax, d = m_expDef;
        const UvcRoute& r = uvcRoute(UvcRouted::ExposureTime, m_kind);
        if (exposureIsCoded(r))
            plainRange(UvcPlain::Exposure, &lo, &hi, &d);  // the device's codes are kept
        else
            routedRange(UvcRouted::ExposureTime, &lo, &hi, &d);
        m_expMin = lo, m_expMax = hi, m_expDef = d;
    }
    // Conversion works on copies, so the members keep the raw codes and repeated calls never
    // convert twice.
    long lo = m_expMin, hi = m_expMax, d = m_expDef;
    // Must be the same test as in the read above, since it tells whether the stored numbers are
    // codes.
    if (exposureIsCoded(uvcRoute(UvcRouted::ExposureTime, m_kind))) {
        powExpTime(&lo);
        powExpTime(&hi);
        powExpTime(&d);
    }
    if (min) *min = lo;
    if (max) *max = hi;
    if (def) *def = d;
}

void ZXSCMOSMAC::setExposureTime(long value) {
    routedSet(UvcRouted::ExposureTime, value);
}

void ZXSCMOSMAC::setExpROI(QRect rect) {
    if (!m_oc || !m_xu) return;
    // QRect edges are inclusive: QRect(100, 50, 200, 100) is sent as 100, 50, 299, 149.
    m_xu->put(xuid::kRoiLeft, rect.left());
    m_xu->put(xuid::kRoiTop, rect.top());
    m_xu->put(xuid::kRoiRight, rect.right());
    m_xu->put(xuid::kRoiBottom, rect.bottom());
}

QRect ZXSCMOSMAC::getExpROI() {
    if (!m_oc || !m_xu) return QRect();
    int64_t edges[4] = {0, 0, 0, 0};
    // Relies on the four ids being consecutive in the order left, top, right, bottom, because the
    // offset from kRoiLeft is the array index.
    for (uint32_t id = xuid::kRoiLeft; id <= xuid::kRoiBottom; ++id)
        m_xu->get(id, &edges[id - xuid::kRoiLeft]);
    // Built from two corners, which are inclusive like those sent by setExpROI(): 100, 50, 299,
    // 149 give a width of 200 again.
    return QRect(QPoint(static_cast<int>(edges[0]), static_cast<int>(edges[1])),
                 QPoint(static_cast<int>(edges[2]), static_cast<int>(edges[3])));
}

long ZXSCMOSMAC::getGain() {
    return routedGet(UvcRouted::Gain);
}
void ZXSCMOSMAC::getDefaultGain(long* min, long* max, long* def) {
    routedRange(UvcRouted::Gain, min, max, def);
}
void ZXSCMOSMAC::setGain(long value) {
    routedSet(UvcRouted::Gain, value);
}

bool ZXSCMOSMAC::isWBSupp() {
    // The temperature range is queried only if automatic white balance is not supported.
    return isAutoWhiteBalanceSupport() || isTemptureSupported();
}

void ZXSCMOSMAC::setWBMode(eWBMode mode) {
    if (!m_oc) return;
    if (m_kind == 4) penvokPut(kPenvokWhiteBalance, static_cast<int>(mode));
    // Uses dralix_put() instead of the bare write because mode 2 must trigger the rewrite of index
    // 10. Kind 3 ignores the mode.
    if (m_kind == 5 || m_kind == 6) dralix_put(kDralixWhiteBalance, static_cast<int>(mode));
}

void ZXSCMOSMAC::setAWBOnePush() {
    if (!m_oc || m_kind != 3 || !m_xu) return;
    // Both writes go to the same control, 0 first, so the unit ends at 3 whatever it held before.
    m_xu->put(xuid::kAutoWhiteBalance, 0);
    m_xu->put(xuid::kAutoWhiteBalance, 3);
}

void ZXSCMOSMAC::setAutoWhiteBalance(int on) {
    if (!m_oc || !m_awbSupported) return;
    switch (m_kind) {
        case 3:
            if (m_xu)
                m_xu->put(xuid::kAutoWhiteBalance, on != 0);
            else
                m_oc->setWhiteBalance(on != 0);
            break;
        case 4:
            penvokPut(kPenvokWhiteBalance, on != 0);
            break;
        default:
            // The number is passed on unreduced, so 2 reaches the rule in dralix_put(); the other
            // kinds reduce it to 0 or 1.
            dralix_put(kDralixWhiteBalance, on);
            break;
    }
}

void ZXSCMOSMAC::getDefaultWBRed(long* min, long* max, long* def) {
    routedRange(UvcRouted::WbRed, min, max, def);
}
void ZXSCMOSMAC::setWBRed(long value) {
    routedSet(UvcRouted::WbRed, value);
}
long ZXSCMOSMAC::getWBRed() {
    return routedGet(UvcRouted::WbRed);
}
void ZXSCMOSMAC::getDefaultWBGreen(long* min, long* max, long* def) {
    routedRange(UvcRouted::WbGreen, min, max, def);
}
void ZXSCMOSMAC::setWBGreen(long value) {
    routedSet(UvcRouted::WbGreen, value);
}
long ZXSCMOSMAC::getWBGreen() {
    return routedGet(UvcRouted::WbGreen);
}
void ZXSCMOSMAC::getDefaultWBBlue(long* min, long* max, long* def) {
    routedRange(UvcRouted::WbBlue, min, max, def);
}
void ZXSCMOSMAC::setWBBlue(long value) {
    routedSet(UvcRouted::WbBlue, value);
}
long ZXSCMOSMAC::getWBBlue() {
    return routedGet(UvcRouted::WbBlue);
}
void ZXSCMOSMAC::getDefaultColorTempture(long* min, long* max, long* def) {
    // isTemptureSupported() depends on this leaving its -1 presets alone when there is no range.
    routedRange(UvcRouted::ColorTempture, min, max, def);
}
void ZXSCMOSMAC::setColorTempture(long value) {
    routedSet(UvcRouted::ColorTempture, value);
}
long ZXSCMOSMAC::getColorTempture() {
    return routedGet(UvcRouted::ColorTempture);
}

void ZXSCMOSMAC::setROI(QRectF rect) {
    if (!m_oc) return;
    // The edges are computed as double and truncated last, separately for each value.
    const double x = rect.x(), y = rect.y(), right = rect.x() + rect.width(),
                 bottom = rect.y() + rect.height();
    if (m_kind == 4) {
        // Penvok takes edges: a rectangle at (10.5, 20) sized 100.25 x 50 is sent as 10, 110, 20,
        // 70.
        const long values[4] = {truncated(x), truncated(right), truncated(y), truncated(bottom)};
        for (int i = 0; i < 4; ++i) penvokPut(kPenvokRoi[i], values[i]);
    } else if (m_kind == 5 || m_kind == 6) {
        // Dralix takes sizes in place of the far edges: the same rectangle is sent as 10, 100, 20,
        // 50.
        const long values[4] = {truncated(x), truncated(right - x), truncated(y),
                                truncated(bottom - y)};
        for (int i = 0; i < 4; ++i) dralixPut(kDralixRoi[i], values[i]);
    }
}

void ZXSCMOSMAC::getDefaultHue(long* min, long* max, long* def) {
    routedRange(UvcRouted::Hue, min, max, def);
}
void ZXSCMOSMAC::setHue(long value) {
    routedSet(UvcRouted::Hue, value);
}
void ZXSCMOSMAC::getDefaultSaturation(long* min, long* max, long* def) {
    routedRange(UvcRouted::Saturation, min, max, def);
}
void ZXSCMOSMAC::setSaturation(long value) {
    routedSet(UvcRouted::Saturation, value);
}
void ZXSCMOSMAC::getDefaultBrightness(long* min, long* max, long* def) {
    routedRange(UvcRouted::Brightness, min, max, def);
}
void ZXSCMOSMAC::setBrightness(long value) {
    routedSet(UvcRouted::Brightness, value);
}
void ZXSCMOSMAC::getDefaultContrast(long* min, long* max, long* def) {
    routedRange(UvcRouted::Contrast, min, max, def);
}
void ZXSCMOSMAC::setContrast(long value) {
    routedSet(UvcRouted::Contrast, value);
}
void ZXSCMOSMAC::getDefaultGamma(long* min, long* max, long* def) {
    routedRange(UvcRouted::Gamma, min, max, def);
}
void ZXSCMOSMAC::setGamma(long value) {
    routedSet(UvcRouted::Gamma, value);
}

ePower ZXSCMOSMAC::getPowerFrequency() {
    // The answers without a capture object differ by kind: none for kind 3, 50 Hz for the others.
    if (!m_oc) return m_kind == 3 ? ePowerDC : ePower50Hz;
    switch (m_kind) {
        case 3: {
            int64_t hz = 0;
            m_oc->getHz(&hz);
            // The standard control counts 1 for 50 Hz and 2 for 60 Hz, one more than ePower; other
            // values, including an unfilled 0, read as none.
            return hz == 1 ? ePower50Hz : (hz == 2 ? ePower60Hz : ePowerDC);
        }
        case 4:
        case 5:
            // The number is cast as it comes, so this tunnel uses the numbering of ePower itself.
            return static_cast<ePower>(penvokGet(kPenvokPower));
        default: {
            const long v = dralixGet(kDralixPower);
            // Kind 6 has 0 and 1 swapped against ePower: 1 reads as 50 Hz and 0 as 60 Hz, while 2
            // stays 2.
            return static_cast<ePower>(v == 1 ? 0 : (v == 0 ? 1 : v));
        }
    }
}

void ZXSCMOSMAC::setPowerFrequency(ePower power) {
    if (!m_oc) return;
    const int e = static_cast<int>(power);
    switch (m_kind) {
        case 3:
            // The inverse of the mapping in getPowerFrequency(): 60 Hz is 1 in ePower, goes out as
            // 2 and reads back as 60 Hz.
            m_oc->setHz(e == 0 ? 1 : (e == 1 ? 2 : 0));
            break;
        case 4:
        case 5:
            penvokPut(kPenvokPower, e);
            break;
        default:
            // The same swap as on reading, so a value written comes back unchanged.
            dralixPut(kDralixPower, e == 0 ? 1 : (e == 1 ? 0 : e));
            break;
    }
}

void ZXSCMOSMAC::setColorMode(eColor color) {
    if (!m_oc) return;
    // Kinds 3 and 5 have no colour-mode path here and ignore the call.
    if (m_kind == 4) penvokPut(kPenvokColourMode, static_cast<int>(color));
    if (m_kind == 6) dralixPut(kDralixColourMode, static_cast<int>(color));
}

bool ZXSCMOSMAC::isSupportFlip(eFlip) {
    // A kind-3 camera can flip only through its extension unit. The flag, unlike the capture
    // object, outlives a stop, so the answer stays the same.
    return m_kind == 3 ? m_xuFlag : true;
}

void ZXSCMOSMAC::setFlipMode(eFlip flip, int on) {
    if (!m_oc) return;
    const bool horizontal = flip == eFlipHorizontal;
    switch (m_kind) {
        case 3:
            // Here and for kind 4 the number is passed on as given; the dralix branch reduces it
            // to 0 or 1.
            if (m_xu) m_xu->put(horizontal ? xuid::kHFlip : xuid::kVFlip, on);
            break;
        case 4:
            penvokPut(horizontal ? kPenvokHFlip : kPenvokVFlip, on);
            break;
        default:
            // The flip indices never match the rule in dralix_put(), so this acts as a single
            // tunnel write.
            dralix_put(horizontal ? kDralixHFlip : kDralixVFlip, on != 0);
            break;
    }
}

void ZXSCMOSMAC::getDefaultSharpness(long* min, long* max, long* def) {
    routedRange(UvcRouted::Sharpness, min, max, def);
}
void ZXSCMOSMAC::setSharpness(long value) {
    routedSet(UvcRouted::Sharpness, value);
}
void ZXSCMOSMAC::getDefaultDenoise(long* min, long* max, long* def) {
    routedRange(UvcRouted::Denoise, min, max, def);
}
void ZXSCMOSMAC::setDenoise(long value) {
    // Ignored without a capture object, like the other routed setters.
    routedSet(UvcRouted::Denoise, value);
}
