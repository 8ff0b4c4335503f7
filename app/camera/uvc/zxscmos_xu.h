#pragma once
// Extension-unit controls of the UVC cameras that carry two extension units:
// unit 3 with the camera's own settings (automatic exposure, its target and
// region, automatic white balance and its gains, the exposure timing) and
// unit 4, a tunnel to the sensor's 16-bit and the controller's 8-bit
// registers. Numbered control ids map onto them; each camera model class
// (zxscmos_xu_models.h) adds gain, exposure time and flips through its own
// sensor's registers. All traffic goes through a UVCCameraControl.
#include <cstdint>

class UVCCameraControl;

// Control ids of range, put and get.
namespace xuid {
constexpr uint32_t kGain = 5;          // hundredths of the gain factor
constexpr uint32_t kExposure = 6;      // microseconds
constexpr uint32_t kAutoExposure = 7;  // 0 off, 1 on
constexpr uint32_t kTarget = 8;        // 16 to 208
constexpr uint32_t kRoiLeft = 9, kRoiTop = 10, kRoiRight = 11, kRoiBottom = 12;
constexpr uint32_t kAutoWhiteBalance = 13;  // 0 off, 1 on, 3 one push
constexpr uint32_t kWbRed = 18, kWbGreen = 19, kWbBlue = 20;
constexpr uint32_t kVFlip = 21, kHFlip = 22;
}  // namespace xuid

class ZXSCMOSXU {
  public:
    virtual ~ZXSCMOSXU() = default;
    // Outputs of ids no part knows keep their values.
    virtual void range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) = 0;
    virtual void put(uint32_t id, int64_t value) = 0;
    virtual void get(uint32_t id, int64_t* value) = 0;
};

class ZXSCMOSXUMAC : public ZXSCMOSXU {
  public:
    static constexpr int kSettingsUnit = 3;
    static constexpr int kRegisterUnit = 4;

    void range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) override;
    void put(uint32_t id, int64_t value) override;
    void get(uint32_t id, int64_t* value) override;

    // The control object to talk through; not owned.
    void setControl(UVCCameraControl* control) { m_pCtrl = control; }
    // The preview size and the largest width and height of the camera.
    void setSizes(int32_t previewW, int32_t previewH, int32_t maxW, int32_t maxH);
    // The exposure region kept for ids 9 to 12, in preview pixels.
    void setExpRoi(int16_t left, int16_t top, int16_t right, int16_t bottom);

    // One raw extension-unit write or read: 0 on success, -1 on failure.
    int set_ctrl(int selector, int unit, int length, const uint8_t* data);
    int get_ctrl(int selector, int unit, int length, uint8_t* data);
    // The register tunnel of unit `unit`: sensor registers (16-bit address
    // and value) and controller registers (low 16 bits of the address, low 8
    // of the value; a read fills only the lowest byte of the output).
    void writeSensorReg(uint16_t address, uint16_t value, int unit = kRegisterUnit);
    void readSensorReg(uint16_t address, uint16_t* value, int unit = kRegisterUnit);
    void writeReg(uint32_t address, uint32_t value, int unit = kRegisterUnit);
    void readReg(uint32_t address, uint32_t* value, int unit = kRegisterUnit);

  protected:
    // The model's part: ids 5, 6, 21 and 22; other ids are left alone.
    virtual void _range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) = 0;
    virtual void _put(uint32_t id, int64_t value) = 0;
    virtual void _get(uint32_t id, int64_t* value) = 0;

    // A sensor register read from a cleared value (0 when the read fails).
    uint16_t sensorReg(uint16_t address);
    uint8_t controllerReg(uint16_t address);

  private:
    bool regionKnown() const;

    // Sizes of 0 mean "not known yet": region ids then do nothing.
    int32_t m_previewW = 0, m_previewH = 0;
    int32_t m_maxW = 0, m_maxH = 0;
    int16_t m_expRoi[4] = {0, 0, 0, 0};  // left, top, right, bottom
    UVCCameraControl* m_pCtrl = nullptr;
};
