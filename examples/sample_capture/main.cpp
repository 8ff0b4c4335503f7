// sample_capture: lists the cameras, opens the first, pulls frames in pull
// mode, saves one snapshot as a PNG file and prints the frame rate.
//
//   sample_capture [--library PATH] [--frames N] [--out FILE]
#include <dlfcn.h>
#include <png.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vandrelcam.h"

namespace {

#ifndef SAMPLE_DEFAULT_LIBRARY
// A build can define another default; --library overrides either at run time.
#define SAMPLE_DEFAULT_LIBRARY "libvandrelcam.so"
#endif

struct Options {
    std::string library = SAMPLE_DEFAULT_LIBRARY;
    int frames = 30;
    std::string out = "snapshot.png";
};

// Each option takes a value, so an argument in last place fails just as an unknown one does.
// Options already read stay changed on failure.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        if (arg == "--library")
            options.library = argv[++i];
        else if (arg == "--frames")
            options.frames = std::atoi(argv[++i]);
        else if (arg == "--out")
            options.out = argv[++i];
        else
            return false;
    }
    // atoi gives 0 for text that is not a number, so this test rejects that as well as zero and
    // negative counts.
    return options.frames > 0;
}

// The entry points this host uses, resolved by name.
struct Library {
    void* handle = nullptr;
    // decltype only takes the type from the header's declaration and does not refer to the
    // function itself, so the program needs no link to the library.
    decltype(&Vandrelcam_Version) version = nullptr;
    decltype(&Vandrelcam_EnumV2) enumerate = nullptr;
    decltype(&Vandrelcam_Open) open = nullptr;
    decltype(&Vandrelcam_StartPullModeWithCallback) startPull = nullptr;
    decltype(&Vandrelcam_PullImage) pull = nullptr;
    decltype(&Vandrelcam_Close) close = nullptr;

    // The resolved pointers are void after this, so the object must outlive every call through
    // them.
    ~Library() {
        if (handle) dlclose(handle);
    }

    template <typename T>
    bool Resolve(T& slot, const char* name) {
        slot = reinterpret_cast<T>(dlsym(handle, name));
        if (!slot) fprintf(stderr, "the library has no entry point %s\n", name);
        return slot != nullptr;
    }

    bool Load(const std::string& path) {
        // RTLD_NOW makes unresolved symbols fail here and not at some later call.
        handle = dlopen(path.c_str(), RTLD_NOW);
        if (!handle) {
            fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            return false;
        }
        // Stops at the first name that is missing. The handle stays set on failure, and the
        // destructor closes it.
        return Resolve(version, "Vandrelcam_Version") && Resolve(enumerate, "Vandrelcam_EnumV2") &&
               Resolve(open, "Vandrelcam_Open") &&
               Resolve(startPull, "Vandrelcam_StartPullModeWithCallback") &&
               Resolve(pull, "Vandrelcam_PullImage") && Resolve(close, "Vandrelcam_Close");
    }
};

// Events arrive on a library thread; the main thread pulls.
struct EventQueue {
    // Guards `codes`, which the callback fills and Next empties.
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<unsigned> codes;

    // Static, to fit the library's callback type; `context` is the queue that Capture passes to
    // startPull.
    static void OnEvent(unsigned code, void* context) {
        auto* self = static_cast<EventQueue*>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->codes.push_back(code);
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        self->cond.notify_one();
    }

    bool Next(unsigned& code, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before waiting and after each wake-up: an event queued earlier
        // returns at once, and a spurious wake-up does not end the wait.
        if (!cond.wait_for(lock, timeout, [this] { return !codes.empty(); })) return false;
        code = codes.front();
        codes.erase(codes.begin());
        return true;
    }
};

// A 24-bit pull holds R, G, B pixels in rows padded to 4 bytes, the bottom
// row first; a PNG file starts with the top row.
bool SavePng(const std::string& path, const std::vector<unsigned char>& image, unsigned width,
             unsigned height) {
    png_image png;
    // libpng's simplified interface requires a zeroed structure, with its opaque pointer null,
    // before use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGB;
    // Rows round up to 4 bytes: a width of 5 takes 15 bytes and a stride of 16. With 8-bit
    // samples, libpng's stride in components equals bytes.
    const auto stride = static_cast<png_int_32>((width * 3 + 3) / 4 * 4);
    // A negative row stride tells the writer that the bottom row comes first.
    const bool ok =
        png_image_write_to_file(&png, path.c_str(), 0, image.data(), -stride, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Runs one session from open to close and returns the process's exit code. A timeout or an error
// event ends the loop early, but frames pulled by then still count as a success.
int Capture(Library& lib, const OrvixcamDeviceV2& device, const Options& options) {
    HVandrelcam camera = lib.open(device.id);
    if (!camera) {
        fprintf(stderr, "cannot open %s\n", device.id);
        return 1;
    }
    // The library holds this address once streaming starts, so the queue has to outlive it; both
    // returns below close the camera first.
    EventQueue events;
    HRESULT hr = lib.startPull(camera, &EventQueue::OnEvent, &events);
    if (hr < 0) {
        fprintf(stderr, "cannot start streaming: 0x%08x\n", static_cast<unsigned>(hr));
        lib.close(camera);
        return 1;
    }
    std::vector<unsigned char> image;
    unsigned width = 0, height = 0;
    int pulled = 0;
    bool saved = false;
    const auto begin = std::chrono::steady_clock::now();
    while (pulled < options.frames) {
        unsigned code = 0;
        // The limit restarts with every event, whatever its kind, not only with images.
        if (!events.Next(code, std::chrono::seconds(5))) {
            fprintf(stderr, "no frame within 5 s\n");
            break;
        }
        if (code == VANDRELCAM_EVENT_ERROR || code == VANDRELCAM_EVENT_DISCONNECTED) {
            fprintf(stderr, "camera reported event 0x%x\n", code);
            break;
        }
        if (code != VANDRELCAM_EVENT_IMAGE) continue;
        // The first image event allocates the buffer: a pull without one fills in the size. A 5 x
        // 4 image then needs 16 * 4 = 64 bytes.
        if (image.empty()) {
            if (lib.pull(camera, nullptr, 24, &width, &height) < 0)
                continue;  // learn the size first
            image.resize(static_cast<size_t>((width * 3 + 3) / 4 * 4) * height);
        }
        // A failed pull is not counted; the loop waits for the next event.
        if (lib.pull(camera, image.data(), 24, &width, &height) < 0) continue;
        ++pulled;
        // A failed save is tried again with the next frame, until one succeeds.
        if (!saved) saved = SavePng(options.out, image, width, height);
    }
    // Includes the wait for the first frame and the time spent writing the PNG.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    lib.close(camera);
    // Without a frame there is neither a size nor a rate to print.
    if (pulled == 0) return 1;
    printf("%d frames of %ux%u in %.2f s: %.1f fps\n", pulled, width, height, seconds,
           pulled / seconds);
    if (saved) printf("snapshot saved to %s\n", options.out.c_str());
    return 0;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 when the library does not load or Capture fails, 0
// otherwise, which includes finding no camera.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: %s [--library PATH] [--frames N] [--out FILE]\n", argv[0]);
        return 2;
    }
    // Lives until main returns, so the library is unloaded only after Capture has closed the
    // camera.
    Library lib;
    if (!lib.Load(options.library)) return 1;
    printf("camera library %s\n", lib.version());

    OrvixcamDeviceV2 devices[VANDRELCAM_MAX] = {};
    const unsigned count = lib.enumerate(devices);
    if (count == 0) {
        printf("no camera is attached\n");
        return 0;
    }
    for (unsigned i = 0; i < count; ++i)
        printf("%u: %s (%s)\n", i, devices[i].displayname, devices[i].id);
    return Capture(lib, devices[0], options);
}
