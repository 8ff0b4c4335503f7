// The C entries: argument checks, then one call into the library's objects.
// No exception crosses them.
#include <cstring>
#include <new>

#include "core/camera_handle.h"
#include "core/library.h"
#include "mjpeg/mjpeg_decoder.h"
#include "video/video_writer.h"

using vandrelnam::CameraHandle;
using vandrelnam::Library;

// The objects behind the program's handles. Each is made by an open entry and deleted by the close
// entry that belongs to it.
struct OrvixnamCamera {
    std::unique_ptr<CameraHandle> handle;
};
struct OrvixnamVideo {
    std::unique_ptr<vandrelnam::VideoWriter> writer;
};
struct OrvixnamDecoder {
    vandrelnam::MjpegDecoder decoder;
};

namespace {

constexpr int32_t kFailed = -1;
constexpr int32_t kBadArgument = -2;

// Runs an entry's body and answers kFailed for whatever it throws, so running out of memory looks
// to the program like an ordinary failure.
template <typename Body>
int32_t Guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return kFailed;
    }
}

// The parameter ids the program may pass: 0 to 63 have a range in the
// record; 128 to 130 are flags without one.
bool KnownPara(int32_t id) {
    return (id >= 0 && id < VANDRELNAM_MAX_PARA) || (id >= 128 && id <= 130);
}

}  // namespace

extern "C" {

VANDRELNAM_API const char* DllPrefix(void) {
    return "Vandrelnam";
}

VANDRELNAM_API int32_t Vandrelnam_Init(PVANDRELNAM_EVENT_CALLBACK funEvent, void* ctxEvent) {
    return Guarded([&] {
        Library::Instance().Init(funEvent, ctxEvent);
        return 0;
    });
}

VANDRELNAM_API int32_t Vandrelnam_PriFlag(uint32_t value, uint32_t mask) {
    return static_cast<int32_t>(Library::Instance().PriFlag(value, mask));
}

VANDRELNAM_API int32_t Vandrelnam_Fini(void) {
    return Guarded([] {
        Library::Instance().Fini();
        return 0;
    });
}

VANDRELNAM_API int32_t Vandrelnam_Enum(OrvixnamDevice* devices, int32_t count) {
    // Negative counts must leave here, before the cast to size_t would turn them into huge ones.
    if (!devices || count <= 0) return 0;
    return Guarded([&] {
        const auto found = Library::Instance().source().List();
        const size_t room = std::min<size_t>(static_cast<size_t>(count), VANDRELNAM_MAX);
        // With a count of 4 and 7 cameras found, 4 records are written and 4 is returned; nothing
        // tells the program about the other 3.
        const size_t filled = std::min(room, found.size());
        for (size_t i = 0; i < filled; ++i) devices[i] = found[i];
        return static_cast<int32_t>(filled);
    });
}

VANDRELNAM_API HOrvixnam Vandrelnam_Open(const OrvixnamDevice* device) {
    if (!device) return nullptr;
    try {
        // Works on a copy because the caller's record is const. Ending id and name lets the source
        // read them as strings however they were filled.
        OrvixnamDevice record = *device;
        record.id[sizeof record.id - 1] = '\0';
        record.name[sizeof record.name - 1] = '\0';
        auto camera = Library::Instance().source().Open(record);
        if (!camera) return nullptr;
        // The camera is open but not yet streaming; that takes
        // Vandrelnam_StartPullModeWithCallback.
        return new OrvixnamCamera{std::make_unique<CameraHandle>(record, std::move(camera))};
    } catch (...) {
        return nullptr;
    }
}

VANDRELNAM_API void Vandrelnam_Close(HOrvixnam h) {
    // ~CameraHandle stops the stream and finishes a running recording. A null handle does nothing.
    delete h;
}

VANDRELNAM_API int32_t Vandrelnam_get_Size(HOrvixnam h, int32_t* width, int32_t* height) {
    if (!h || !width || !height) return kBadArgument;
    int w = 0, hh = 0;
    // The caller's width and height are written only after this succeeds.
    if (!h->handle->camera().Size(w, hh)) return kFailed;
    *width = w;
    *height = hh;
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_StartPullModeWithCallback(HOrvixnam h, void* /*ctx*/) {
    if (!h) return kBadArgument;
    // Frames are announced through Library::Raise, so the context passed here goes unused. A
    // handle that already streams answers 0.
    return Guarded([&] { return h->handle->Start() ? 0 : kFailed; });
}

VANDRELNAM_API int32_t Vandrelnam_Stop(HOrvixnam h) {
    if (!h) return kBadArgument;
    // A frame that has not been pulled yet can still be fetched after the stop.
    h->handle->Stop();
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_PullImage(HOrvixnam h, void* buffer, int32_t bits, int32_t* width,
                                            int32_t* height) {
    // Frames are handed over as the camera delivers them, without conversion, so 24 bits is the
    // one depth accepted.
    if (!h || !buffer || bits != 24) return kBadArgument;
    int w = 0, hh = 0;
    const int result = h->handle->Pull(buffer, &w, &hh);
    // Here -1 means that no new frame waits, which is normal when the program asks faster than the
    // camera delivers.
    if (result != 0) return result;
    if (width) *width = w;
    if (height) *height = hh;
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_get_Para(HOrvixnam h, int32_t id, int32_t* value) {
    if (!h || !value || !KnownPara(id)) return kBadArgument;
    return Guarded([&] {
        int v = 0;
        const int result = h->handle->camera().GetPara(id, v);
        // A negative result from the camera goes back unchanged and leaves the caller's value as
        // it was.
        if (result == 0) *value = v;
        return result;
    });
}

VANDRELNAM_API int32_t Vandrelnam_put_Para(HOrvixnam h, int32_t id, int32_t value) {
    if (!h || !KnownPara(id)) return kBadArgument;
    // Only the id is checked; whether the value suits the parameter is left to the camera.
    return Guarded([&] { return h->handle->camera().PutPara(id, value); });
}

VANDRELNAM_API int32_t Vandrelnam_get_Device(HOrvixnam h, OrvixnamDevice* device) {
    if (!h || !device) return kBadArgument;
    *device = h->handle->device();
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_get_Resolution(const OrvixnamDevice* device,
                                                 OrvixnamResolution* resolution) {
    // A null argument gets the same answer as a camera without resolutions, not kBadArgument.
    if (!device || !resolution) return 0;
    return Guarded([&] {
        OrvixnamDevice record = *device;
        record.id[sizeof record.id - 1] = '\0';
        const auto found = Library::Instance().source().ResolutionsOf(record);
        const size_t count = std::min<size_t>(found.size(), VANDRELNAM_MAX_RESOLUTION);
        // Cleared once the list is in hand, so a source that throws leaves the caller's record as
        // it was, and entries past `count` read 0.
        std::memset(resolution, 0, sizeof *resolution);
        resolution->count = static_cast<uint32_t>(count);
        for (size_t i = 0; i < count; ++i) {
            resolution->width[i] = found[i].first;
            resolution->height[i] = found[i].second;
        }
        return static_cast<int32_t>(count);
    });
}

VANDRELNAM_API int32_t Vandrelnam_Record(HOrvixnam h, const char* utf8Path) {
    if (!h) return kBadArgument;
    // A null path is let through, because it is the request to stop recording.
    return Guarded([&] { return h->handle->Record(utf8Path); });
}

VANDRELNAM_API HOrvixnamVideo Vandrelnam_OpenVideo(int32_t width, int32_t height, int32_t fps,
                                                   int32_t bitrate, int32_t quality,
                                                   const char* utf8Path, int32_t /*flags*/) {
    if (!utf8Path || width <= 0 || height <= 0) return nullptr;
    try {
        vandrelnam::VideoFormat format;
        format.width = width;
        format.height = height;
        // Values out of range fall back instead of failing: fps 0 gives 25, bitrate 0 gives
        // 10000000, quality 0 or 101 gives 100. The pixel order stays at VideoFormat's default,
        // while CameraHandle::Record sets Bgr itself.
        format.fps = fps > 0 ? fps : 25;
        format.bitrate = bitrate > 0 ? bitrate : 10000000;
        format.quality = quality >= 1 && quality <= 100 ? quality : 100;
        auto writer = vandrelnam::VideoWriter::Open(utf8Path, format);
        if (!writer) return nullptr;
        return new OrvixnamVideo{std::move(writer)};
    } catch (...) {
        return nullptr;
    }
}

VANDRELNAM_API int32_t Vandrelnam_WriteVideo(HOrvixnamVideo writer, const void* frame,
                                             uint32_t ms) {
    if (!writer || !frame) return kBadArgument;
    return Guarded([&] {
        // The frame comes without a size, so it must match the width and height the video was
        // opened with.
        return writer->writer->Write(static_cast<const uint8_t*>(frame), ms) ? 0 : kFailed;
    });
}

VANDRELNAM_API int32_t Vandrelnam_CloseVideo(HOrvixnamVideo writer) {
    if (!writer) return kBadArgument;
    // Asked before the delete, which follows whatever the answer. After kFailed the handle is gone
    // too and must not be closed again.
    const bool complete = writer->writer->Close();
    delete writer;
    return complete ? 0 : kFailed;
}

VANDRELNAM_API int32_t Vandrelnam_VideoStats(HOrvixnamVideo writer, uint32_t* written,
                                             uint32_t* dropped) {
    if (!writer) return kBadArgument;
    // The counts live in the writer, so they must be read before Vandrelnam_CloseVideo. Either
    // pointer may be null.
    if (written) *written = writer->writer->written();
    if (dropped) *dropped = writer->writer->dropped();
    return 0;
}

VANDRELNAM_API HOrvixnamDecoder MJPGDecoderOpen(void) {
    // With nothrow a failed allocation gives null instead of an exception at the C boundary.
    auto* decoder = new (std::nothrow) OrvixnamDecoder;
    // A decoder that is not valid is freed at once, so the program gets null as it does when
    // memory runs out.
    if (decoder && !decoder->decoder.valid()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

VANDRELNAM_API int32_t MJPGDecoderDecode(HOrvixnamDecoder decoder, const void* jpeg,
                                         uint32_t jpegSize, void* buffer, size_t size,
                                         int32_t pitch, int32_t* width, int32_t* height) {
    if (!decoder || pitch < 0) return kBadArgument;
    // Beyond the handle and a negative pitch nothing is checked here: buffers and sizes go to
    // Decode as given, and its result goes back unchanged.
    return decoder->decoder.Decode(jpeg, jpegSize, buffer, size, pitch, width, height);
}

VANDRELNAM_API void MJPGDecoderClose(HOrvixnamDecoder decoder) {
    delete decoder;
}

}  // extern "C"
