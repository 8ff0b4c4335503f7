/*
 * Runs an update from file to camera. PrepareFile reads, checks, descrambles and parses the file
 * before update opens a session, so a bad file is refused with no camera touched. CheckCamera then
 * compares the file with the open camera, and UpdateRun writes the firmware first and the FPGA
 * image second, each by the transport the header's switches choose. A failed pass is normally
 * repeated once from the start. Progress and the note that firmware was written are kept across
 * both passes, and that note decides whether the run ends with a reset.
 */
#include "settings/firmware/update_engine.h"

#include <cstring>
#include <vector>

#include "base/log.h"
#include "settings/firmware/flash_image.h"
#include "settings/firmware/fpga_image.h"
#include "settings/firmware/scramble_key.h"
#include "settings/firmware/update_file.h"
#include "settings/firmware/update_progress.h"

namespace vandrel {
namespace {

constexpr uint8_t kFpgaUpdateAction = 4;

HRESULT Refuse(const char* why) {
    VLOG_ERROR("%s: %s", "update", why);
    return E_INVALIDARG;
}

// What the file asks of the transports, checked before the camera is opened.
HRESULT CheckTransports(const UpdateFile& file) {
    const UpdateHeader& h = file.header;
    // The tests follow the order in which UpdateRun::Firmware picks a transport: network block
    // first, then I2C, else flash. The flash limit depends on the camera and is tested in
    // CheckCamera. A firmware of 1280 bytes fits the network block; 1281 is refused.
    const uint32_t firmware = h.firmware.length;
    if (h.gige && firmware > kGigeBlockMax)
        return Refuse("firmware too long for one network block");
    if (!h.gige && h.iic && firmware > kIicImageMax) return Refuse("firmware too long for I2C");
    if (h.mpfspi && h.fpga.length) {
        std::string why;
        const std::optional<FpgaImage> image =
            FpgaImage::Open(file.ImageData(h.fpga), h.fpga.length, &why);
        // The count comes from the image's own header. If Open failed it is a mere 0, and the next
        // test stops at the missing image before using it. Either call may have filled the reason.
        const uint32_t components = image ? image->Word(fpgaimage::kComponentCountOffset, 2) : 0;
        if (!image || !image->ComponentsFit(1, components, fpgaimage::kDataBlock, &why)) {
            VLOG_ERROR("%s: FPGA image refused: %s", "update", why.c_str());
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

// Whether the file is meant for this camera: model, hardware range, and the
// flash it would write.
HRESULT CheckCamera(const UpdateHeader& h, UpdateSession& camera) {
    const std::string model = NormaliseModelName(camera.ModelName());
    if (!MatchesModel(h, model)) return Refuse("the file is not for this model");
    // When both ends are zero the file sets no hardware limit, and the camera is not asked for its
    // version.
    if (!h.hardwareMin.IsZero() || !h.hardwareMax.IsZero()) {
        std::string text;
        HardwareVersion v;
        // Prefix parsing accepts camera text that goes on after "n.n"; just those two numbers are
        // compared.
        if (camera.HardwareVersion(text) < 0 || !ParseHardwareVersion(text, v, true))
            return Refuse("hardware version unreadable");
        // Both ends belong to the range: with a range of 1.2 to 1.4, versions 1.2 and 1.4 pass and
        // 1.5 is refused.
        if (v < h.hardwareMin || h.hardwareMax < v) return Refuse("hardware version out of range");
    }
    if (!camera.IsNetwork()) {
        // An image is held to the flash limit just when it goes to flash: firmware without the
        // network or I2C switch, the FPGA image without the MPFSPI switch.
        const bool firmwareToFlash = !h.gige && !h.iic;
        if ((firmwareToFlash && h.firmware.length > kUsbFlashLimit) ||
            (!h.mpfspi && h.fpga.length > kUsbFlashLimit))
            return Refuse("image larger than the camera's flash addresses");
    }
    return S_OK;
}

// One update of one open camera. It keeps references to the file and the session, so both must
// outlive it, and h_ points into file_.
class UpdateRun {
  public:
    UpdateRun(const UpdateFile& file, UpdateSession& camera, const UpdateRequest& request,
              PauseFn pause)
        : file_(file), h_(file.header), camera_(camera), port_(camera.Port()), pause_(pause) {
        progress_.callback = request.callback;
        progress_.context = request.context;
    }

    // At most two passes; 0 after a good one.
    HRESULT Run() {
        HRESULT hr = S_OK;
        // The second pass starts over with the firmware even if the FPGA step was what failed. A
        // pass that sets final gets no second try.
        for (int pass = 0; pass < 2; ++pass) {
            bool final = false;
            hr = Pass(final);
            if (hr >= 0 || final) break;
            VLOG_ERROR("%s: pass %d, hr = 0x%08x", "update", pass + 1, static_cast<unsigned>(hr));
            if (pass == 0) pause_(kRetryPauseMs);
        }
        if (hr >= 0) {
            pause_(kSettlePauseMs);
            // An update of the FPGA image alone skips this reset; its flash path sends its own
            // request at the end of Fpga.
            if (firmwareWritten_) Reset();
            progress_.Report(100);
        } else if (firmwareWritten_) {
            // Half updated: the camera starts again from what it has rather
            // than stay in the update.
            VLOG_ERROR("%s: failed after the firmware was written, reset", "update");
            Reset();
        }
        return hr;
    }

  private:
    // A firmware failure returns before the FPGA is touched.
    HRESULT Pass(bool& final) {
        HRESULT hr = Firmware();
        if (hr < 0) return hr;
        return Fpga(final);
    }

    HRESULT Firmware() {
        const uint32_t length = h_.firmware.length;
        // A file may carry just one of the two images; an absent one counts as done.
        // ParseUpdateHeader has made sure that at least one has a length.
        if (!length) return S_OK;
        const uint8_t* image = file_.ImageData(h_.firmware);
        progress_.StartImage(length);
        HRESULT hr;
        if (h_.gige)
            hr = ThroughNetworkBlock(image, length);
        else if (h_.iic)
            hr = ThroughI2c(image, length);
        else
            hr = ThroughFlash(image, length);
        // Set once and not cleared by the second pass: if the repeat fails, the camera was still
        // written and Run must reset it.
        if (hr >= 0) firmwareWritten_ = true;
        return hr;
    }

    HRESULT ThroughNetworkBlock(const uint8_t* image, uint32_t length) {
        camera_.SetLed(kLedBlink, kBlinkPeriodMs);
        return WriteAndReadBack(
            image, length, [&] { return camera_.GigeWrite(length, image); },
            [&](uint8_t* back) { return camera_.GigeRead(length, back); });
    }

    // A result of bFWWrite that is not negative is taken as the number of bytes written, so a
    // short count becomes a failure here and can lead to the second pass.
    HRESULT ThroughI2c(const uint8_t* image, uint32_t length) {
        return WriteAndReadBack(
            image, length,
            [&] {
                const HRESULT hr = port_.bFWWrite(length, image);
                // A chunk that went short wrote less than the image.
                return hr >= 0 && static_cast<uint32_t>(hr) != length ? E_FAIL : hr;
            },
            [&](uint8_t* back) { return port_.bFWRead(length, back); });
    }

    // The image in one transfer, then read back whole: each half advances
    // the progress by the image; the read-back must be whole and equal.
    template <class Write, class Read>
    HRESULT WriteAndReadBack(const uint8_t* image, uint32_t length, Write write, Read read) {
        HRESULT hr = write();
        if (hr < 0) return hr;
        progress_.Advance(length);
        std::vector<uint8_t> back(length, 0);
        hr = read(back.data());
        if (hr < 0) return hr;
        progress_.Advance(length);
        // The read's result is its byte count, which Compare needs to tell a short answer from a
        // different one.
        return Compare(back, image, static_cast<uint32_t>(hr));
    }

    HRESULT ThroughFlash(const uint8_t* image, uint32_t length) {
        // A camera with one flash (a network camera) has no mode to select.
        HRESULT hr = port_.SetProgramMode(0);
        // Just E_NOTIMPL is let through; another error means the wrong flash might be selected, so
        // nothing is erased.
        if (hr < 0 && hr != E_NOTIMPL) return hr;
        pause_(kStepPauseMs);
        const FlashJob job{port_, camera_.IsNetwork(), pause_, progress_};
        // The erase must finish before the write, and a failed erase ends the pass with nothing
        // written.
        if ((hr = EraseFlashImage(job, length)) < 0) return hr;
        pause_(kStepPauseMs);
        camera_.SetLed(kLedBlink, kBlinkPeriodMs);
        return WriteFlashImage(job, image, length);
    }

    HRESULT Fpga(bool& final) {
        const uint32_t length = h_.fpga.length;
        if (!length) return S_OK;
        const uint8_t* image = file_.ImageData(h_.fpga);
        if (h_.mpfspi) {
            camera_.SetLed(kLedBlink, kBlinkPeriodMs);
            const HRESULT hr = port_.ProgramFpga(kFpgaUpdateAction, image, length,
                                                 progress_.callback, progress_.context);
            // A failure on this path is final: Run breaks off instead of repeating the pass.
            final = hr < 0;
            return hr;
        }
        progress_.StartImage(length);
        // Without an FPGA flash the image would land in the firmware flash.
        HRESULT hr = port_.SetProgramMode(1);
        // Unlike ThroughFlash, E_NOTIMPL is a failure here, before the erase.
        if (hr < 0) return hr;
        hr = FpgaFlash(image, length);
        if (hr < 0) {
            // Goes back to mode 0 even after a failure, so the camera is not left on the FPGA
            // flash. The result is dropped to keep the first error as the answer.
            port_.SetProgramMode(0);
            return hr;
        }
        // After a good write the switch back must succeed too, or the request below is not sent
        // and the pass fails.
        if ((hr = port_.SetProgramMode(0)) < 0) return hr;
        pause_(kStepPauseMs);
        return port_.SendUpdateRequestFE();
    }

    HRESULT FpgaFlash(const uint8_t* image, uint32_t length) {
        // The slower blink marks the erase; the write below changes to the faster one.
        camera_.SetLed(kLedBlink, kEraseBlinkPeriodMs);
        const FlashJob job{port_, camera_.IsNetwork(), pause_, progress_};
        HRESULT hr = EraseFlashImage(job, length);
        if (hr < 0) return hr;
        pause_(kStepPauseMs);
        camera_.SetLed(kLedBlink, kBlinkPeriodMs);
        return WriteFlashImage(job, image, length);
    }

    static HRESULT Compare(const std::vector<uint8_t>& back, const uint8_t* image,
                           uint32_t received) {
        // Too few bytes give E_FAIL, while a full answer with other contents gives
        // VANDRELCAM_E_CRC. The count goes first because the buffer was filled with zeros, which
        // could equal the image's own.
        if (received < back.size()) return E_FAIL;
        return std::memcmp(back.data(), image, back.size()) == 0 ? S_OK : VANDRELCAM_E_CRC;
    }

    // A failed reset is just logged, so Run's answer stays that of the update itself.
    void Reset() {
        pause_(kStepPauseMs);
        const HRESULT hr = port_.SendUpdateRequest30();
        if (hr < 0) VLOG_ERROR("%s: reset, hr = 0x%08x", "update", static_cast<unsigned>(hr));
    }

    const UpdateFile& file_;
    const UpdateHeader& h_;
    UpdateSession& camera_;
    UpdatePort& port_;
    PauseFn pause_;
    UpdateProgress progress_;
    bool firmwareWritten_ = false;
};

// The file read, checked, descrambled and parsed; 0 or the refusal.
HRESULT PrepareFile(const UpdateRequest& request, UpdateFile& file) {
    HRESULT hr = ReadUpdateFile(request.path, file.bytes);
    if (hr < 0) return hr;
    // The digest covers the body as stored, still scrambled, so it must be tested before Scramble
    // changes the bytes in place.
    if (!UpdateDigestMatches(file.bytes)) return Refuse("digest mismatch");
    const std::optional<ScrambleKey> key = LoadScrambleKey(request.keyFile);
    // LoadScrambleKey has already logged the reason.
    if (!key) return E_FAIL;
    Scramble(*key, file.bytes.data() + kUpdateDigestBytes, file.BodyLength());
    if ((hr = ParseUpdateHeader(file.Body(), file.BodyLength(), file.header)) < 0) return hr;
    return CheckTransports(file);
}

}  // namespace

HRESULT update(const UpdateRequest& request, UpdateTarget& target, PauseFn pause) {
    UpdateFile file;
    HRESULT hr = PrepareFile(request, file);
    if (hr < 0) return hr;

    std::unique_ptr<UpdateSession> camera = target.Open(request.id);
    if (!camera) return Refuse("no camera");
    // Open can return a session whose own opening failed, so having an object is not enough.
    const HRESULT open = camera->OpenResult();
    if (open < 0) {
        VLOG_ERROR("%s: hr = 0x%08x", "update", static_cast<unsigned>(open));
        return open;  // the handle closes with the session
    }
    hr = CheckCamera(file.header, *camera);
    if (hr >= 0) hr = UpdateRun(file, *camera, request, pause).Run();
    // Reached after a refusal by CheckCamera as well as after a run, whatever the result.
    camera->SetLed(0, 0);
    return hr;
}

}  // namespace vandrel
