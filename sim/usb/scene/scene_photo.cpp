/*
 * Decodes the compiled-in PNG into an RGB photograph on first use and hands out that one copy from
 * then on.
 */
#include "sim/usb/scene/scene_photo.h"

#include <png.h>

#include <cstring>

namespace vandrel::usbsim {

// The PNG bytes of the built-in scene, generated from sim/usb/scenes at build time.
extern const unsigned char kScenePng[];
extern const unsigned long kScenePngSize;

namespace {

ScenePhoto Decode(const unsigned char* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ScenePhoto photo;
    if (!png_image_begin_read_from_memory(&image, data, size)) return photo;
    image.format = PNG_FORMAT_RGB;
    // The size macro depends on the format, so the format must be set first.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return photo;
    }
    // The size is filled in only after a successful read, so a failed decode returns 0 x 0.
    photo.width = image.width;
    photo.height = image.height;
    photo.rgb = std::move(rgb);
    return photo;
}

}  // namespace

const ScenePhoto& DefaultScenePhoto() {
    static const ScenePhoto photo = Decode(kScenePng, kScenePngSize);
    return photo;
}

}  // namespace vandrel::usbsim
