#pragma once
// The camera's secondary interfaces as the filter and its pins offer them
// (still image, serial number, internal, version, preset, guide port): each
// operation passes to the open camera's interface of that name, or answers
// E_UNEXPECTED (0 for the value-returning ones) without a camera or without
// that interface on it. The model name is the one recorded at open, as
// narrow text within its 64 bytes; a preset load holds the pins still on a
// deep camera. Their IUnknown is their owner's.
#include "api/camera/camera_interfaces.h"
#include "dshow/filter/camera_rules.h"
#include "dshow/filter/stream_pauser.h"

namespace vandrel::dshow {

class FaceOwner {
  public:
    virtual ICam* FilterCamera() = 0;
    virtual StreamPauser& FilterPauser() = 0;
    virtual win::WideView ModelName() = 0;
    virtual HRESULT OwnerQueryInterface(const Iid& iid, void** out) = 0;
    virtual uint32_t OwnerAddRef() = 0;
    virtual uint32_t OwnerRelease() = 0;

  protected:
    ~FaceOwner() = default;
};

class SecondaryFaces final : public IStillImage,
                             public ISerialNumber,
                             public IInternal,
                             public IVersion,
                             public IPreset,
                             public IST4 {
  public:
    SecondaryFaces(FaceOwner& owner, NarrowConverter narrow) : owner_(owner), narrow_(narrow) {}

    HRESULT QueryInterface(const Iid& iid, void** out) override;
    uint32_t AddRef() override { return owner_.OwnerAddRef(); }
    uint32_t Release() override { return owner_.OwnerRelease(); }
    // The face of `iid` among these, or null.
    void* Face(const Iid& iid);

    // IStillImage
    HRESULT put_StillSize(uint32_t width, uint32_t height) override;
    HRESULT get_StillSize(uint32_t* width, uint32_t* height) override;
    HRESULT put_eStillSize(uint32_t index) override;
    HRESULT get_eStillSize(uint32_t* index) override;
    HRESULT get_StillResolutionNumber() override;
    HRESULT get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) override;
    // ISerialNumber
    HRESULT get_SerialNumber(char serial[32]) override;
    HRESULT get_ModelName(char* name) override;
    // IInternal
    HRESULT get_MaxFrameRate(uint32_t index) override;
    HRESULT get_MaxFrameRate() override;
    HRESULT put_ModeTime(int32_t trigger, uint32_t time) override;
    HRESULT get_ModeTime(int32_t trigger, uint32_t* time) override;
    HRESULT put_ProcessFlags(uint8_t flags) override;
    HRESULT get_ProcessFlags(uint8_t* flags) override;
    HRESULT put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                             uint32_t mode) override;
    // IVersion
    HRESULT get_FwVersion(char* text) override;
    HRESULT get_HwVersion(char* text) override;
    HRESULT get_ProductionDate(char* text) override;
    HRESULT get_FpgaVersion(char* text) override;
    HRESULT get_Revision(uint16_t* revision) override;
    // IPreset
    HRESULT get_PresetCount() override;
    HRESULT get_PresetName(char name[128]) override;
    HRESULT get_Preset(uint32_t index, uint8_t record[376]) override;
    HRESULT SavePreset(const char* name) override;
    HRESULT LoadPreset(int32_t index) override;
    HRESULT UpdatePreset(uint32_t index) override;
    HRESULT put_PresetTable(const uint8_t* records, uint32_t count) override;
    // IST4
    HRESULT ST4Guide(uint32_t direction, uint32_t duration) override;
    HRESULT ST4GuideState() override;

  private:
    template <typename Face, typename Call>
    HRESULT Through(const Iid& iid, HRESULT none, Call call);

    FaceOwner& owner_;
    NarrowConverter narrow_;
};

}  // namespace vandrel::dshow
