#pragma once
// The models on the bridge chip: Model03, Model05 and Model07 of family A,
// Model13, Model14 and Model16 of family B, and Model24. Each is its sensor
// kind's device with the model's values, joined with its pipeline adapter.
#include "models/bridge/bridge_sensors.h"

namespace vandrel {

template <modelids::Model M, class SensorKind>
class BridgeModelDevice : public SensorKind, public PlUsb<BridgeModelDevice<M, SensorKind>> {
  public:
    BridgeModelDevice(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                      ModelPipeline& pipeline)
        : SensorKind(M, identifier, info, settings, pipeline) {}
};

using CModel03 = BridgeModelDevice<modelids::kModel03, ByteSensorDevice>;
using CModel05 = BridgeModelDevice<modelids::kModel05, ByteSensorDevice>;
using CModel07 = BridgeModelDevice<modelids::kModel07, WordSensorDevice>;
using CModel13 = BridgeModelDevice<modelids::kModel13, ByteSensorDevice>;
using CModel14 = BridgeModelDevice<modelids::kModel14, ByteSensorDevice>;
using CModel16 = BridgeModelDevice<modelids::kModel16, WordSensorDevice>;
using CModel24 = BridgeModelDevice<modelids::kModel24, ByteSensorDevice>;

}  // namespace vandrel
