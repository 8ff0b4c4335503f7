/*
 * Lists the V4L2 cameras as capture devices and opens one by its unique id. Both paths list the
 * cameras afresh, open a camera's capture node and read its formats and the current one; devices
 * reports them and lets the node close, while open moves them into a UvcV4l2Device. The formats
 * and their V4L2 pixel formats are parallel vectors, so an index into one is valid for the other.
 */
#include "camera/uvc/uvc_v4l2_backend.h"

#include <linux/videodev2.h>

#include <cstdio>

#include "camera/uvc/uvc_v4l2_nodes.h"
#include "camera/uvc/uvc_v4l2_stream.h"

namespace {

// Both codes are reported as kUvcFourccMjpeg, so the device's real code has to be kept beside the
// format.
bool isJpeg(uint32_t pixelFormat) {
    return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_JPEG;
}

// The device's own formats (not those libv4l2 makes by conversion), each
// frame size one entry, in the device's order; beside each its pixel format.
void listFormats(const V4l2Node& node, std::vector<UvcFormat>& formats,
                 std::vector<uint32_t>& pixelFormats) {
    // V4L2 has no count to ask for: the index rises until the driver refuses it.
    for (uint32_t i = 0;; ++i) {
        v4l2_fmtdesc d{};
        d.index = i;
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!node.ioctl(VIDIOC_ENUM_FMT, &d)) return;
        if (d.flags & V4L2_FMT_FLAG_EMULATED) continue;
        for (uint32_t k = 0;; ++k) {
            v4l2_frmsizeenum s{};
            s.index = k;
            s.pixel_format = d.pixelformat;
            // Also the way out for a pixel format that lists no sizes, which then adds no entry.
            if (!node.ioctl(VIDIOC_ENUM_FRAMESIZES, &s)) break;
            UvcFormat f;
            f.fourcc = isJpeg(d.pixelformat) ? kUvcFourccMjpeg : d.pixelformat;
            if (s.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                f.width = static_cast<int>(s.discrete.width);
                f.height = static_cast<int>(s.discrete.height);
            } else {  // a range: its largest size stands for it
                f.width = static_cast<int>(s.stepwise.max_width);
                f.height = static_cast<int>(s.stepwise.max_height);
            }
            if (f.width <= 0 || f.height <= 0) continue;
            formats.push_back(f);
            pixelFormats.push_back(d.pixelformat);
            // A range is described whole by its first entry, so there is nothing further to
            // enumerate.
            if (s.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
        }
    }
}

// Joins the last part of the USB path to the ids: a path ending in "/1-2" with ids 0x1234 and
// 0xabcd gives "v4l2-1-2-1234abcd". Two cameras of one model thus differ by their port.
std::string uniqueIdOf(const V4l2Camera& camera) {
    const size_t slash = camera.usbPath.find_last_of('/');
    // Eight hex digits and the terminating zero.
    char ids[9];
    std::snprintf(ids, sizeof ids, "%04x%04x", camera.vendorId, camera.productId);
    return "v4l2-" + camera.usbPath.substr(slash == std::string::npos ? 0 : slash + 1) + "-" + ids;
}

// The format the device streams now, among the listed ones; 0 when none is.
int currentFormat(const V4l2Node& node, const std::vector<UvcFormat>& formats,
                  const std::vector<uint32_t>& pixelFormats) {
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!node.ioctl(VIDIOC_G_FMT, &f)) return 0;
    // Compares the device's own pixel format, as the fourcc in the list may stand for either JPEG
    // code.
    for (size_t i = 0; i < formats.size(); ++i)
        if (pixelFormats[i] == f.fmt.pix.pixelformat &&
            formats[i].width == static_cast<int>(f.fmt.pix.width) &&
            formats[i].height == static_cast<int>(f.fmt.pix.height))
            return static_cast<int>(i);
    return 0;
}

}  // namespace

std::vector<UvcCaptureDeviceInfo> UvcV4l2Backend::devices() {
    std::vector<UvcCaptureDeviceInfo> out;
    for (const V4l2Camera& camera : listV4l2Cameras()) {
        const V4l2Node node = openCaptureNode(camera);
        // A camera that cannot be opened or has no usable format is left out; the others are still
        // listed.
        if (!node) continue;
        UvcCaptureDeviceInfo info;
        std::vector<uint32_t> pixelFormats;
        listFormats(node, info.formats, pixelFormats);
        if (info.formats.empty()) continue;
        info.uniqueId = uniqueIdOf(camera);
        info.activeFormat = currentFormat(node, info.formats, pixelFormats);
        out.push_back(std::move(info));
    }
    return out;
}

// The first camera with this id decides: if its node does not open or lists no formats, the result
// is null and no other camera is tried.
std::unique_ptr<UvcCaptureDevice> UvcV4l2Backend::open(const std::string& uniqueId) {
    for (const V4l2Camera& camera : listV4l2Cameras()) {
        if (uniqueIdOf(camera) != uniqueId) continue;
        V4l2Node node = openCaptureNode(camera);
        if (!node) return nullptr;
        std::vector<UvcFormat> formats;
        std::vector<uint32_t> pixelFormats;
        listFormats(node, formats, pixelFormats);
        if (formats.empty()) return nullptr;
        const int active = currentFormat(node, formats, pixelFormats);
        // The node moves into the device, so the descriptor stays open after this function
        // returns.
        return std::make_unique<UvcV4l2Device>(std::move(node), std::move(formats),
                                               std::move(pixelFormats), active);
    }
    return nullptr;
}
