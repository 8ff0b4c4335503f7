/*
 * Lets tests drive device classes of different types through one set of virtual calls. MakeDriver
 * picks the concrete class from the model number and returns it as a Driver; each call on that
 * object then goes through DriverOf straight to the device object it holds by value. Destroying
 * the Driver therefore destroys the device as well. The wrapper adds no checks or state of its
 * own, so results and call order are those of the device class, and a test must call Open before
 * Start itself.
 */
#pragma once
// One interface over the family A direct models' device classes, so that a
// table of cases can drive any of them.
#include <memory>

#include "models/familyA/model01.h"
#include "models/familyA/model02_04.h"
#include "models/familyA/model06.h"
#include "models/familyA/model08.h"
#include "models/familyA/model09.h"

namespace vandrel::test {

class Driver {
  public:
    // MakeDriver's result is deleted through a Driver pointer, so the destructor has to be virtual
    // for the device inside to be destroyed.
    virtual ~Driver() = default;
    virtual FamilyADevice& Device() = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT Start(int32_t resolution) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Still(int32_t resolution, uint8_t on) = 0;
    virtual int32_t Read(uint8_t* data, int32_t w, int32_t h, const RunFlag* running) = 0;
    virtual FrameReadShape Shape(int32_t w, int32_t h) = 0;
    virtual void FillCapabilities(ModelCapabilities& caps) = 0;
    virtual HRESULT SetupIsp() = 0;
    virtual uint8_t BridgeFlag() = 0;
    virtual HRESULT LightFrequency(uint8_t mode) = 0;
    virtual void TriggerLimits(uint32_t* a, uint32_t* b, uint32_t* c) = 0;
};

// Forwards by member name, so M needs no common base for these calls. A class that lacks one of
// the members, or has it with incompatible arguments, fails to compile when MakeDriver
// instantiates it.
template <class M>
class DriverOf : public Driver {
  public:
    DriverOf(const char* id, const OrvixcamModelInfo* info, ModelPipeline& pipeline)
        : model_(id, info, nullptr, pipeline) {}
    FamilyADevice& Device() override { return model_; }
    HRESULT Open() override { return model_.OpenDevice(); }
    HRESULT Start(int32_t resolution) override { return model_.StartCamera(resolution); }
    HRESULT Stop() override { return model_.StopCamera(); }
    // The model's third argument is fixed at 0 here; tests can vary just the resolution and the on
    // flag.
    HRESULT Still(int32_t resolution, uint8_t on) override {
        return model_.StillCapture(resolution, on, 0);
    }
    int32_t Read(uint8_t* data, int32_t w, int32_t h, const RunFlag* running) override {
        return model_.ReadRawFrame(data, w, h, nullptr, running);
    }
    FrameReadShape Shape(int32_t w, int32_t h) override {
        return model_.FrameReadOf(w, h, nullptr);
    }
    void FillCapabilities(ModelCapabilities& caps) override { model_.FillCapabilities(caps); }
    HRESULT SetupIsp() override { return model_.SetupIsp(); }
    uint8_t BridgeFlag() override { return model_.GetBridgeFlag(); }
    HRESULT LightFrequency(uint8_t mode) override { return model_.SetLightFrequency(mode); }
    void TriggerLimits(uint32_t* a, uint32_t* b, uint32_t* c) override {
        model_.GetTriggerLimits(a, b, c);
    }
    // Not part of Driver, so it can be reached only through the concrete DriverOf type.
    M& Model() { return model_; }

  private:
    M model_;
};

inline std::unique_ptr<Driver> MakeDriver(modelids::Model model, const char* id,
                                          const OrvixcamModelInfo* info, ModelPipeline& pipeline) {
    switch (model) {
        case modelids::kModel01:
            return std::make_unique<DriverOf<CModel01>>(id, info, pipeline);
        case modelids::kModel02:
            return std::make_unique<DriverOf<CModel02>>(id, info, pipeline);
        case modelids::kModel04:
            return std::make_unique<DriverOf<CModel04>>(id, info, pipeline);
        case modelids::kModel06:
            return std::make_unique<DriverOf<CModel06>>(id, info, pipeline);
        case modelids::kModel08:
            return std::make_unique<DriverOf<CModel08>>(id, info, pipeline);
        case modelids::kModel09:
            return std::make_unique<DriverOf<CModel09>>(id, info, pipeline);
        // Models without a case, such as Model03, Model05 and Model07, give null. The fixture's
        // OpenModel dereferences the result at once, so its callers must stay with the models
        // listed above.
        default:
            return nullptr;
    }
}

}  // namespace vandrel::test
