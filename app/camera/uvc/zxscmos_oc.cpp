/*
 * Matches a device id to a capture device and passes its frames to a callback as 24-bit RGB. init
 * copies the device's formats, opens it, activates a Motion-JPEG format where one is offered and
 * registers onFrame as the frame handler. A started device's frames go through convert, which has
 * sizeBuffer fit the buffer and then fills it, and on to the callback under a mutex. The offered
 * list may lack the device's first format, so an index into it must pass through deviceIndex
 * before it reaches the device.
 */
#include "camera/uvc/zxscmos_oc.h"

#include <cstdio>

#include "camera/uvc/uvc_pixel_convert.h"

namespace {

constexpr size_t kIdLength = 8;

// Compares the last eight characters of both strings, case-sensitively; if either is shorter there
// is no match.
bool endsWithId(const std::string& uniqueId, const std::string& id) {
    if (id.size() < kIdLength || uniqueId.size() < kIdLength) return false;
    return uniqueId.compare(uniqueId.size() - kIdLength, kIdLength, id, id.size() - kIdLength,
                            kIdLength) == 0;
}

// Cameras whose first format is not to be offered.
bool dropsFirstFormat(const std::string& id) {
    return id.find("aa47510c") != std::string::npos || id.find("aa47510b") != std::string::npos;
}

// Reads up to eight hex digits from the start of the id, so "0000002a" gives 42; text without a
// leading number gives 0.
uint32_t parseId(const std::string& id) {
    unsigned value = 0;
    return std::sscanf(id.c_str(), "%08x", &value) == 1 ? value : 0;
}

// Rows are padded to a multiple of 4 bytes: width 642 needs 1926 bytes and gets 1928.
int rowBytes(int width) {
    return (24 * width + 31) / 32 * 4;
}

}  // namespace

std::unique_ptr<ZXSCMOSOC> ZXSCMOSOC::init(const std::string& id, UvcCaptureBackend& backend,
                                           const UvcTransportFactory& transports) {
    UvcCaptureDeviceInfo match;
    bool found = false;
    for (const UvcCaptureDeviceInfo& info : backend.devices()) {
        if (!endsWithId(info.uniqueId, id)) continue;
        match = info;
        found = true;
        break;
    }
    if (!found) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<ZXSCMOSOC> oc(new ZXSCMOSOC);
    oc->resolutionArray = match.formats;
    if (dropsFirstFormat(id) && !oc->resolutionArray.empty()) {
        oc->resolutionArray.erase(oc->resolutionArray.begin());
        oc->m_dropped = 1;
    }
    oc->m_inactiveFormat = match.activeFormat;
    oc->m_device = backend.open(match.uniqueId);
    for (size_t i = 0; i < oc->resolutionArray.size(); ++i) {
        if (oc->resolutionArray[i].fourcc != kUvcFourccMjpeg) continue;
        // The device counts its own full list: with the first format dropped, offered entry 0 is
        // device format 1.
        oc->m_inactiveFormat = oc->deviceIndex(static_cast<int>(i));
        if (oc->m_device) oc->m_device->setActiveFormat(oc->m_inactiveFormat);
        break;
    }
    oc->m_control =
        UVCCameraControl::initWithDeviceID(parseId(id), transports ? transports() : nullptr);
    if (oc->m_device) {
        ZXSCMOSOC* self = oc.get();
        // The handler keeps a bare pointer to this object, so the device has to stop before the
        // object goes; the destructor sees to that through stopCamera.
        oc->m_device->setFrameHandler([self](const UvcFrame& frame) { self->onFrame(frame); });
    }
    return oc;
}

ZXSCMOSOC::~ZXSCMOSOC() {
    stopCamera();
}

void ZXSCMOSOC::installCallBack(ZxFrameCallback callback, void* context) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    callBack = callback;
    pCtx = context;
}

bool ZXSCMOSOC::exchangeFrameBuffer(std::vector<uint8_t>& buffer) {
    if (buffer.size() != pData.size() || pData.empty()) return false;
    // Swapping vectors moves no elements, so the data pointer given to the callback now points
    // into `buffer`. Equal sizes matter because sizeBuffer does not resize while the frame size
    // stays the same.
    pData.swap(buffer);
    return true;
}

bool ZXSCMOSOC::startPreview() {
    return m_device && m_device->start();
}

void ZXSCMOSOC::stopPreview() {
    if (m_device) m_device->stop();
}

bool ZXSCMOSOC::isCameraRunning() const {
    return m_device && m_device->isRunning();
}

void ZXSCMOSOC::stopCamera() {
    if (m_device) m_device->stop();  // no frame runs after this
    m_device.reset();
    m_control.reset();
    resolutionArray.clear();
    pData.clear();
    pData.shrink_to_fit();
}

QSize ZXSCMOSOC::getRes() const {
    if (!m_device) return QSize(0, 0);
    // The active index refers to the device's own list, so it is not applied to resolutionArray,
    // which may be one entry shorter.
    const std::vector<UvcFormat> formats = m_device->formats();
    const int active = m_device->activeFormat();
    if (active < 0 || active >= static_cast<int>(formats.size())) return QSize(0, 0);
    return QSize(formats[active].width, formats[active].height);
}

QList<QSize> ZXSCMOSOC::getReso() const {
    QList<QSize> sizes;
    for (const UvcFormat& f : resolutionArray) {
        const QSize size(f.width, f.height);
        if (!sizes.contains(size)) sizes.append(size);
    }
    return sizes;
}

void ZXSCMOSOC::setPreviewRes(int i) {
    const QList<QSize> sizes = getReso();
    if (i < 0 || i >= sizes.size() || !m_device) return;
    int chosen = -1;
    // With 640x480 raw, 1280x720 raw and 640x480 Motion-JPEG offered, i = 0 first picks entry 0,
    // then entry 2 replaces it and ends the search.
    for (size_t k = 0; k < resolutionArray.size(); ++k) {
        const UvcFormat& f = resolutionArray[k];
        if (QSize(f.width, f.height) != sizes[i]) continue;
        if (chosen < 0) chosen = static_cast<int>(k);
        if (f.fourcc == kUvcFourccMjpeg) {
            chosen = static_cast<int>(k);
            break;
        }
    }
    m_device->setActiveFormat(deviceIndex(chosen));
}

bool ZXSCMOSOC::isAutoExposureSupport() {
    if (!m_control) return false;
    m_control->setAutoExposure(true);
    return m_control->getAutoExposure();
}

bool ZXSCMOSOC::isWhiteBalanceSupport() {
    if (!m_control) return false;
    m_control->setAutoWhiteBalance(1);
    return m_control->getAutoWhiteBalance();
}

bool ZXSCMOSOC::sizeBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width != m_videoW || height != m_videoH || pData.empty()) {
        m_videoW = width;
        m_videoH = height;
        pData.resize(static_cast<size_t>(rowBytes(width)) * height);
    }
    return true;
}

bool ZXSCMOSOC::convert(const UvcFrame& frame) {
    if (!frame.data) return false;
    if (frame.pixels == UvcPixels::Mjpeg) {
        // The image must be what the stream was set to: a damaged header
        // must not size the buffer.
        int width = 0, height = 0;
        if (!m_decoder.readHeader(frame.data, frame.bytes, width, height) || width != frame.width ||
            height != frame.height || !sizeBuffer(width, height))
            return false;
        return m_decoder.decode(pData.data(), static_cast<size_t>(rowBytes(width)));
    }
    const int pixelBytes = frame.pixels == UvcPixels::Bgra ? 4 : 3;
    // A row shorter than its pixels would make the conversion read beyond it: 640 BGRA pixels need
    // at least 2560 bytes.
    if (frame.bytesPerRow < frame.width * pixelBytes || !sizeBuffer(frame.width, frame.height))
        return false;
    const int stride = rowBytes(frame.width);
    const auto convertRows = frame.pixels == UvcPixels::Bgra    ? bgraToRgb888
                             : frame.pixels == UvcPixels::Bgr24 ? bgr24ToRgb888
                                                                : rgb24ToRgb888;
    convertRows(frame.data, frame.bytesPerRow, frame.width, frame.height, pData.data(), stride);
    return true;
}

void ZXSCMOSOC::onFrame(const UvcFrame& frame) {
    if (!convert(frame)) return;
    // Conversion is done before locking, so installCallBack waits only for a running callback. The
    // callback itself must not call installCallBack, since this mutex is not recursive. A null
    // context also suppresses the call.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (callBack && pCtx) callBack(pCtx, m_videoW, m_videoH, pData.data());
}
