/*
 * Builds capture devices from the USB bus without streaming from the cameras: each listing reads
 * the video-streaming descriptors of the devices present and turns them into formats and frame
 * rates. Opening an id lists again and hands the match to a device whose worker thread draws a
 * pattern and passes it to the frame handler. Frames are BGRA whatever the chosen format's fourcc.
 * The opened device keeps its own copies and uses neither libusb nor the backend afterwards.
 */
#include "camera/uvc/uvc_generator_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace {

constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kStreamingSubclass = 0x02;
constexpr uint8_t kCsInterface = 0x24;
constexpr uint8_t kFormatUncompressed = 0x04, kFrameUncompressed = 0x05;
constexpr uint8_t kFormatMjpeg = 0x06, kFrameMjpeg = 0x07;
constexpr double kDefaultFps = 30.0;
// Rows of a generated frame are padded as capture buffers often are.
constexpr int kRowAlignment = 64;

// Reads n bytes, at most 4, lowest first: 0x80 0x02 gives 0x0280, which is 640.
uint32_t little(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
}

// The formats of one video-streaming interface's class-specific descriptors,
// each frame size of each format one entry, with its frame rate.
void parseStreaming(const uint8_t* d, int length, std::vector<UvcFormat>& formats,
                    std::vector<double>& fps) {
    // Carried from a format descriptor to the frame descriptors after it. While it is 0 no format
    // has been read, and frames are skipped.
    uint32_t fourcc = 0;
    for (int at = 0; at + 2 < length;) {
        const int n = d[at];
        if (n < 3 || at + n > length) return;
        const uint8_t* p = d + at;
        if (p[1] == kCsInterface) {
            if (p[2] == kFormatMjpeg) fourcc = kUvcFourccMjpeg;
            if (p[2] == kFormatUncompressed && n >= 9)
                fourcc = uvcFourcc(char(p[5]), char(p[6]), char(p[7]), char(p[8]));
            // The highest byte read below is p[24], the last of the interval, so 26 bytes cover
            // all the reads.
            if ((p[2] == kFrameMjpeg || p[2] == kFrameUncompressed) && n >= 26 && fourcc) {
                UvcFormat f;
                f.width = static_cast<int>(little(p + 5, 2));
                f.height = static_cast<int>(little(p + 7, 2));
                f.fourcc = fourcc;
                const uint32_t interval = little(p + 21, 4);  // 100 ns units
                if (f.width > 0 && f.height > 0) {
                    formats.push_back(f);
                    // Pushed together with the format, so one index serves both lists. An interval
                    // of 333333 gives about 30 frames a second; 0 would divide by zero and takes
                    // the default.
                    fps.push_back(interval ? 1e7 / interval : kDefaultFps);
                }
            }
        }
        at += n;
    }
}

// Draws frames on its own worker while other threads switch the format, handler and running state
// under m_mutex. The format and rate lists are const and share their indexes, so they are read
// without the lock.
class GeneratedDevice : public UvcCaptureDevice {
  public:
    GeneratedDevice(std::vector<UvcFormat> formats, std::vector<double> fps, UvcPattern pattern,
                    double fixedFps)
        : m_formats(std::move(formats)),
          m_fps(std::move(fps)),
          m_pattern(pattern),
          m_fixedFps(fixedFps) {}
    ~GeneratedDevice() override { stop(); }

    std::vector<UvcFormat> formats() const override { return m_formats; }
    int activeFormat() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_active;
    }
    void setActiveFormat(int index) override {
        if (index < 0 || index >= static_cast<int>(m_formats.size())) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_active = index;
    }
    void setFrameHandler(FrameHandler handler) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    bool start() override {
        if (m_formats.empty()) return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_running) return true;
        // A worker cannot join itself, so a stop from the handler leaves the thread joinable, and
        // assigning a new thread over it would terminate the program. The lock is released for the
        // join because the ending worker needs it to see m_running.
        if (m_worker.joinable()) {  // stopped from its own handler earlier
            lock.unlock();
            m_worker.join();
            lock.lock();
        }
        // Set before the thread exists, since run() leaves at once when it finds the flag false.
        m_running = true;
        m_worker = std::thread([this] { run(); });
        return true;
    }
    void stop() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_running = false;
        // Wakes a worker waiting for its next frame time, so stopping does not last a whole frame
        // interval.
        m_wake.notify_all();
        if (!m_worker.joinable() || m_worker.get_id() == std::this_thread::get_id()) return;
        // The worker takes the mutex again after each frame; joining with it held would deadlock.
        lock.unlock();
        m_worker.join();
    }
    bool isRunning() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running;
    }

  private:
    void run() {
        std::vector<uint8_t> frame;
        uint64_t count = 0;
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_running) {
            // Format, rate and handler are copied under the lock, then used without it. A change
            // made meanwhile applies from the next frame, and the handler may itself call stop or
            // setActiveFormat without deadlock.
            const UvcFormat format = m_formats[m_active];
            const double fps = m_fixedFps > 0 ? m_fixedFps : m_fps[m_active];
            FrameHandler handler = m_handler;
            lock.unlock();
            // Rounds 4 bytes a pixel up to a multiple of 64: a width of 100 needs 400 bytes and
            // gets 448, while 640 needs 2560 and stays. Readers must step by bytesPerRow, not by
            // width.
            const int bytesPerRow =
                (format.width * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
            frame.resize(static_cast<size_t>(bytesPerRow) * format.height);
            draw(frame.data(), bytesPerRow, format.width, format.height, count++);
            if (handler) handler({frame.data(), format.width, format.height, bytesPerRow});
            // Counted from the previous due time rather than from now, so the time spent drawing
            // does not add up. At 30 frames a second the step is 33333 microseconds.
            next += std::chrono::microseconds(
                static_cast<int64_t>(1e6 / (fps > 0 ? fps : kDefaultFps)));
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;  // a slow handler drops frames instead of queueing them
            lock.lock();
            // The predicate ends the wait early only for a stop; a spurious wake goes back to
            // waiting for the due time.
            m_wake.wait_until(lock, next, [this] { return !m_running; });
        }
    }
    void draw(uint8_t* out, int bytesPerRow, int width, int height, uint64_t n) const {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = out + static_cast<size_t>(y) * bytesPerRow;
            for (int x = 0; x < width; ++x)
                uvcPatternPixel(m_pattern, x, y, width, height, n, row + 4 * x);
        }
    }

    const std::vector<UvcFormat> m_formats;
    const std::vector<double> m_fps;
    const UvcPattern m_pattern;
    const double m_fixedFps;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_active = 0;
    bool m_running = false;
    FrameHandler m_handler;
    std::thread m_worker;
};

}  // namespace

void uvcPatternPixel(UvcPattern pattern, int x, int y, int width, int height, uint64_t n,
                     uint8_t bgra[4]) {
    bgra[3] = 0xFF;
    if (pattern == UvcPattern::ColourBars) {
        // R, G, B of each bar.
        static const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                                            {0, 255, 0},     {255, 0, 255}, {255, 0, 0},
                                            {0, 0, 255},     {0, 0, 0}};
        // Maps x to bars 0 to 7: at width 640, x = 80 gives 1 and x = 639 gives 7. It needs 0 <= x
        // < width, or the index leaves the table. The 64-bit product cannot overflow.
        const int bar = static_cast<int>(static_cast<int64_t>(x) * 8 / width);
        bgra[0] = kBars[bar][2];
        bgra[1] = kBars[bar][1];
        bgra[2] = kBars[bar][0];
        return;
    }
    // Dividing by width - 1 makes the last column reach exactly 255; a frame one pixel wide or
    // high would divide by zero and gets 0.
    bgra[2] = static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
    bgra[1] = static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
    // Wraps at 8 bits: frame 63 gives 252, frame 64 gives 0, so the blue cycle repeats every 64
    // frames.
    bgra[0] = static_cast<uint8_t>(n * 4);
}

UvcGeneratorBackend::UvcGeneratorBackend() {
    // Without a context the backend still works as an object: list() returns nothing, so open()
    // returns null.
    if (libusb_init(&m_context) < 0) m_context = nullptr;
}

UvcGeneratorBackend::~UvcGeneratorBackend() {
    if (m_context) libusb_exit(m_context);
}

std::vector<UvcGeneratorBackend::Listed> UvcGeneratorBackend::list() {
    std::vector<Listed> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_context) return out;
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &devices);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        libusb_config_descriptor* config = nullptr;
        // A device without an active configuration has no interfaces to read and is passed over.
        if (libusb_get_device_descriptor(devices[i], &d) < 0 ||
            libusb_get_active_config_descriptor(devices[i], &config) < 0)
            continue;
        Listed listed;
        for (int n = 0; n < config->bNumInterfaces; ++n) {
            const libusb_interface& interface = config->interface[n];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor& alt = interface.altsetting[a];
                if (alt.bInterfaceClass == kVideoClass &&
                    alt.bInterfaceSubClass == kStreamingSubclass)
                    parseStreaming(alt.extra, alt.extra_length, listed.info.formats, listed.fps);
            }
        }
        libusb_free_config_descriptor(config);
        if (listed.info.formats.empty()) continue;
        char id[48];
        // Bus 1, address 5, ids 1234 and abcd give "generated-1-5-1234abcd". The address tells two
        // equal cameras apart, but replugging can change it and so the id.
        std::snprintf(id, sizeof id, "generated-%u-%u-%04x%04x", libusb_get_bus_number(devices[i]),
                      libusb_get_device_address(devices[i]), d.idVendor, d.idProduct);
        listed.info.uniqueId = id;
        out.push_back(std::move(listed));
    }
    // A negative count means no list was made. The 1 also drops the reference held on each device.
    if (count >= 0) libusb_free_device_list(devices, 1);
    return out;
}

std::vector<UvcCaptureDeviceInfo> UvcGeneratorBackend::devices() {
    std::vector<UvcCaptureDeviceInfo> out;
    for (Listed& l : list()) out.push_back(std::move(l.info));
    return out;
}

// Searches a fresh listing, so an id from an earlier devices() call finds nothing once its camera
// has left. Pattern and rate are read here and fixed for the device's life.
std::unique_ptr<UvcCaptureDevice> UvcGeneratorBackend::open(const std::string& uniqueId) {
    for (Listed& l : list())
        if (l.info.uniqueId == uniqueId)
            return std::make_unique<GeneratedDevice>(std::move(l.info.formats), std::move(l.fps),
                                                     m_pattern, m_fps);
    return nullptr;
}
