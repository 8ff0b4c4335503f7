// The network cameras of the camera library's network engine, reached
// through its public C interface: identifiers beginning with '~' or '#'.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/camera_source.h"
#include "core/library.h"
#include "net/camlib_parameters.h"
#include "vandrelcam.h"

namespace vandrelnam {
namespace {

// The id must be non-null; an empty one is rejected, as its first character is the terminator.
bool IsNetworkId(const char* id) {
    return id[0] == '~' || id[0] == '#';
}

// The program's events for the camera library's events of a stream.
void ForwardEvent(unsigned event, CameraSink& sink) {
    // One library event can cover several parameters, so each affected id is told separately: a
    // white-balance gain change gives three calls, for 19, 20 and 21. Events without a case are
    // dropped.
    switch (event) {
        case VANDRELCAM_EVENT_EXPOSURE:
            sink.OnEvent(VANDRELNAM_EVENT_PARA, 1);
            sink.OnEvent(VANDRELNAM_EVENT_PARA, 2);
            break;
        case VANDRELCAM_EVENT_TEMPTINT:
            sink.OnEvent(VANDRELNAM_EVENT_PARA, 4);
            sink.OnEvent(VANDRELNAM_EVENT_PARA, 5);
            break;
        case VANDRELCAM_EVENT_WBGAIN:
            for (unsigned id : {19u, 20u, 21u}) sink.OnEvent(VANDRELNAM_EVENT_PARA, id);
            break;
        case VANDRELCAM_EVENT_CHROME:
            sink.OnEvent(VANDRELNAM_EVENT_PARA, 128);
            break;
        case VANDRELCAM_EVENT_ERROR:
        case VANDRELCAM_EVENT_DISCONNECTED:
        case VANDRELCAM_EVENT_NOFRAMETIMEOUT:
        case VANDRELCAM_EVENT_NOPACKETTIMEOUT:
            sink.OnEvent(VANDRELNAM_EVENT_ERROR, 0);
            break;
        default:
            break;
    }
}

// Owns the library handle passed in by CamlibSource::Open and closes it on destruction. Frames and
// events arrive through OnLibraryEvent, which hands them to the sink given to Start, so that sink
// must outlive the stream.
class CamlibCamera : public NetworkCamera {
  public:
    explicit CamlibCamera(HVandrelcam h) : h_(h) {}
    ~CamlibCamera() override {
        Vandrelcam_Close(h_);  // stops the stream, joining its threads
    }

    bool Size(int& width, int& height) override {
        unsigned w = 0, hh = 0;
        if (Vandrelcam_get_Size(h_, &w, &hh) < 0) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(hh);
        return true;
    }

    bool Start(CameraSink& sink) override {
        // Set before the stream starts, because the library's thread may call OnLibraryEvent
        // before the start call returns.
        sink_ = &sink;
        return Vandrelcam_StartPullModeWithCallback(h_, &CamlibCamera::OnLibraryEvent, this) >= 0;
    }

    void Stop() override { Vandrelcam_Stop(h_); }

    int GetPara(int id, int& value) override {
        // An unknown id and a failing library call both give -1.
        const CamlibParameter* p = FindCamlibParameter(id);
        if (!p) return -1;
        return p->get(h_, &value) < 0 ? -1 : 0;
    }

    int PutPara(int id, int value) override {
        const CamlibParameter* p = FindCamlibParameter(id);
        if (!p) return -1;
        return p->put(h_, value) < 0 ? -1 : 0;
    }

  private:
    static void OnLibraryEvent(unsigned event, void* context) {
        auto* self = static_cast<CamlibCamera*>(context);
        if (event == VANDRELCAM_EVENT_IMAGE)
            self->PullFrame();
        else
            ForwardEvent(event, *self->sink_);
    }

    // On the camera library's thread: the frame as BGR into our buffer, then
    // to the handle.
    void PullFrame() {
        unsigned w = 0, h = 0;
        // The first pull has no buffer and just supplies the size, which the buffer must fit
        // before the second pull copies the pixels.
        if (Vandrelcam_PullImage(h_, nullptr, 24, &w, &h) < 0 || w == 0 || h == 0) return;
        const size_t bytes = PaddedRow(static_cast<int>(w)) * h;
        // The buffer grows but is not shrunk, so later frames of equal or smaller size need no new
        // allocation.
        if (frame_.size() < bytes) frame_.resize(bytes);
        if (Vandrelcam_PullImage(h_, frame_.data(), 24, &w, &h) < 0) return;
        sink_->OnFrame(frame_.data(), static_cast<int>(w), static_cast<int>(h));
    }

    // Bytes of one 24-bit row rounded up to a multiple of 4: width 3 gives (72 + 31) / 32 * 4 = 12
    // for 9 bytes of pixels.
    static size_t PaddedRow(int width) { return (static_cast<size_t>(width) * 24 + 31) / 32 * 4; }

    HVandrelcam h_;
    CameraSink* sink_ = nullptr;
    std::vector<uint8_t> frame_;
};

class CamlibSource : public CameraSource {
  public:
    CamlibSource() {
        // Starts the network engine when the program has not; the engine
        // tells only its first enabler of changes, so the list is watched.
        Vandrelcam_GigeEnable(nullptr, nullptr);
    }

    std::vector<OrvixnamDevice> List() override {
        std::vector<OrvixcamDeviceV2> all(VANDRELCAM_MAX);
        // Capped at the array's length so that the loop cannot index past it.
        const unsigned count = std::min<unsigned>(Vandrelcam_EnumV2(all.data()), VANDRELCAM_MAX);
        std::vector<OrvixnamDevice> found;
        for (unsigned i = 0; i < count; ++i) {
            all[i].id[VANDRELCAM_NAME_LEN - 1] = '\0';
            all[i].displayname[VANDRELCAM_NAME_LEN - 1] = '\0';
            if (IsNetworkId(all[i].id)) found.push_back(RecordOf(all[i]));
        }
        return found;
    }

    std::unique_ptr<NetworkCamera> Open(const OrvixnamDevice& device) override {
        if (!IsNetworkId(device.id)) return nullptr;
        HVandrelcam h = Vandrelcam_Open(device.id);
        if (!h) return nullptr;
        // The program's frames are BGR.
        Vandrelcam_put_Option(h, VANDRELCAM_OPTION_BYTEORDER, 1);
        return std::make_unique<CamlibCamera>(h);
    }

    // Enumerates again and looks the camera up by id, so one that has since gone, or has no model
    // record, gives an empty list.
    Resolutions ResolutionsOf(const OrvixnamDevice& device) override {
        Resolutions list;
        std::vector<OrvixcamDeviceV2> all(VANDRELCAM_MAX);
        const unsigned count = std::min<unsigned>(Vandrelcam_EnumV2(all.data()), VANDRELCAM_MAX);
        for (unsigned i = 0; i < count; ++i) {
            // The compare is bounded because the ids are not terminated by force here, unlike in
            // List.
            if (std::strncmp(all[i].id, device.id, VANDRELCAM_NAME_LEN) != 0 || !all[i].model)
                continue;
            const OrvixcamModelInfo& model = *all[i].model;
            // The limit of 16 matches the one in RecordOf, so for a model with resolutions the
            // indexes offered for parameter 39 fit this list.
            const unsigned n = std::min<unsigned>(model.preview, 16);
            for (unsigned r = 0; r < n; ++r)
                list.emplace_back(static_cast<int>(model.res[r].width),
                                  static_cast<int>(model.res[r].height));
            break;
        }
        return list;
    }

    // A positive interval makes Library start its watcher, which then polls List about twice a
    // second.
    int WatchIntervalMs() const override { return 500; }

  private:
    static OrvixnamDevice RecordOf(const OrvixcamDeviceV2& camera) {
        OrvixnamDevice record{};
        SetText(record.id, sizeof record.id, camera.id);
        SetText(record.name, sizeof record.name, camera.displayname);
        // All entries start as absent, so an id without a table row stays marked that way.
        for (OrvixnamParaRange& entry : record.para) entry.absent = 1;
        const bool mono = camera.model && (camera.model->flag & MF_MONO);
        for (const CamlibParameter* p = CamlibParameters(); p->id >= 0; ++p) {
            // Left out for monochrome cameras: temperature and tint, the three gains, the
            // white-balance rectangle and 128.
            const bool colourOnly = (p->id >= 4 && p->id <= 5) || (p->id >= 19 && p->id <= 21) ||
                                    (p->id >= 32 && p->id <= 35) || p->id == 128;
            if (mono && colourOnly) continue;
            SetPara(record, p->id, p->min, p->max, p->def);
        }
        if (camera.model) {
            const unsigned n = std::min<unsigned>(camera.model->preview, 16);
            // Replaces the table's range of 0 to 15 by the model's own: 3 resolutions give 0 to 2.
            if (n > 0) SetPara(record, 39, 0, static_cast<int>(n) - 1, 0);
        }
        record.capabilities = mono ? 0 : VANDRELNAM_CAP_WB_RECT;
        return record;
    }
};

}  // namespace

std::unique_ptr<CameraSource> MakeCameraSource() {
    return std::make_unique<CamlibSource>();
}

}  // namespace vandrelnam
