/*
 * Declares the functions behind the camera options, in three fixed shapes: a put takes a value, a
 * get writes through a pointer, and a gate can refuse a read. put_Option and get_Option build an
 * OptionCall for each request, look up the row for the id and call through the row's pointers, so
 * a signature here has to fit them. The call carries the camera, the row's id and, for a family
 * id, the index from its low 24 bits. Gates run on the read path only, which leaves each put to
 * make its own refusals.
 */
#pragma once
// The put and get sides of the option rows, by the part of the camera they
// act on. Each is the option's own rules: model-flag gate, device
// capability, range, comparison with the present value, state, store,
// effect (in that order).
#include <cstdint>

#include "api/options/option_call.h"

namespace vandrel {

// ---- Branches the dispatcher takes before the table ----
// Filter-wheel, autofocus-adapter and light-device models know only SLOT,
// POSITION and (read) ACCESSORY_SIGNATURE.
HRESULT PutAccessoryOption(OptionCall& call, uint32_t id, int32_t value);
// Called before get_Option tests the pointer, so a null value arrives here just as the caller gave
// it. call.id and call.index are still 0 at this point, and only the id argument names the option.
HRESULT GetAccessoryOption(OptionCall& call, uint32_t id, int32_t* value);
// 0x80000015: the black level in raw units.
HRESULT PutPrivateBlackLevel(OptionCall& call, int32_t value);
// Its id is matched whole, ahead of the family split, which would turn 0x80000015 into family
// 0x80000000 with index 0x15. The pointer has not been tested for null here either.
HRESULT GetPrivateBlackLevel(OptionCall& call, int32_t* value);
// DEVICE_VALUE and DEVICE_OPEN_RESULT, answered for every model first.
HRESULT GetDeviceAnswer(OptionCall& call, uint32_t id, int32_t* value);

// ---- Library options: the camera object's stream settings ----
HRESULT PutNoFrameTimeout(OptionCall&, int32_t);
// The dispatcher calls a row's get only with a pointer that is not null, and the library gets
// write through it without a test of their own. Any other caller has to keep to that.
HRESULT GetNoFrameTimeout(OptionCall&, int32_t*);
// Accepted while streaming, unlike the raw and callback-thread switches, because the new
// scheduling is handed to the threads as well as stored.
HRESULT PutThreadPriority(OptionCall&, int32_t);
HRESULT GetThreadPriority(OptionCall&, int32_t*);
HRESULT PutRaw(OptionCall&, int32_t);
// Asks the camera object and not the settings, so it has no E_UNEXPECTED answer for missing
// settings as the put does.
HRESULT GetRaw(OptionCall&, int32_t*);
HRESULT PutHistogram(OptionCall&, int32_t);
HRESULT GetHistogram(OptionCall&, int32_t*);
// The row tests nothing itself: the camera's own method takes the value and its answer goes back
// unchanged. The two deque lengths and the flush work the same way.
HRESULT PutFrameRate(OptionCall&, int32_t);
HRESULT GetFrameRate(OptionCall&, int32_t*);
HRESULT PutNoPacketTimeout(OptionCall&, int32_t);
HRESULT GetNoPacketTimeout(OptionCall&, int32_t*);
// Refused while streaming even when the value would not change; otherwise any value but 0 is
// stored as 1.
HRESULT PutCallbackThread(OptionCall&, int32_t);
HRESULT GetCallbackThread(OptionCall&, int32_t*);
HRESULT PutFrontendDequeLength(OptionCall&, int32_t);
HRESULT GetFrontendDequeLength(OptionCall&, int32_t*);
HRESULT PutBackendDequeLength(OptionCall&, int32_t);
HRESULT GetBackendDequeLength(OptionCall&, int32_t*);
HRESULT PutFlush(OptionCall&, int32_t);
// A count to read, with no put declared beside it. When a row's put is null, put_Option answers
// E_NOTIMPL if the row marks it reserved and E_INVALIDARG if not.
HRESULT GetFrameBacklog(OptionCall&, int32_t*);
HRESULT PutDumpCfg(OptionCall&, int32_t);
// Refuses with E_NOTIMPL when the camera has no settings or the settings hold no tree. It does not
// cover PutDumpCfg, which goes straight to the camera.
HRESULT GateDumpCfg(OptionCall&);
HRESULT GetDumpCfg(OptionCall&, int32_t*);
HRESULT GetFrontendQueued(OptionCall&, int32_t*);
HRESULT GetBackendQueued(OptionCall&, int32_t*);
// Takes 0 as its only value; 1 or -1 gives E_INVALIDARG before the thread check or the preset is
// reached.
HRESULT PutFactory(OptionCall&, int32_t);

// ---- Pipeline options ----
HRESULT PutLinear(OptionCall&, int32_t);
HRESULT GetLinear(OptionCall&, int32_t*);
HRESULT PutCurve(OptionCall&, int32_t);
// A gate receives neither the value nor the pointer, so its verdict can rest only on the call. A
// negative code ends the read, while S_OK and S_FALSE both let it go on to the get.
HRESULT GateCurve(OptionCall&);
HRESULT GetCurveOption(OptionCall&, int32_t*);
HRESULT PutRgb(OptionCall&, int32_t);
HRESULT GetRgb(OptionCall&, int32_t*);
HRESULT PutColorMatrix(OptionCall&, int32_t);
HRESULT GateColour(OptionCall&);
HRESULT GetColorMatrix(OptionCall&, int32_t*);
HRESULT PutWbGain(OptionCall&, int32_t);
HRESULT GetWbGain(OptionCall&, int32_t*);
HRESULT PutAutoExpPolicy(OptionCall&, int32_t);
HRESULT GetAutoExpPolicy(OptionCall&, int32_t*);
HRESULT PutDemosaic(OptionCall&, int32_t);
HRESULT GetDemosaicOption(OptionCall&, int32_t*);
HRESULT PutDemosaicVideo(OptionCall&, int32_t);
HRESULT GetDemosaicVideo(OptionCall&, int32_t*);
HRESULT PutDemosaicStill(OptionCall&, int32_t);
HRESULT GetDemosaicStill(OptionCall&, int32_t*);
HRESULT PutMultiThread(OptionCall&, int32_t);
HRESULT GetMultiThread(OptionCall&, int32_t*);
HRESULT PutRotate(OptionCall&, int32_t);
HRESULT GetRotate(OptionCall&, int32_t*);
// Three gets follow with no put of their own declared. A put that serves several rows can tell
// them apart by call.id, which put_Option fills from the row before the call.
HRESULT PutCorrection(OptionCall&, int32_t);
HRESULT GetFfc(OptionCall&, int32_t*);
HRESULT GetDfc(OptionCall&, int32_t*);
HRESULT GetFpnc(OptionCall&, int32_t*);
HRESULT PutSharpening(OptionCall&, int32_t);
HRESULT GetSharpening(OptionCall&, int32_t*);
HRESULT PutUpsideDown(OptionCall&, int32_t);
HRESULT GetUpsideDown(OptionCall&, int32_t*);
HRESULT PutAutoExpThreshold(OptionCall&, int32_t);
HRESULT GetAutoExpThreshold(OptionCall&, int32_t*);
HRESULT PutByteOrder(OptionCall&, int32_t);
HRESULT GetByteOrder(OptionCall&, int32_t*);
HRESULT PutDefectPixel(OptionCall&, int32_t);
HRESULT GetDefectPixel(OptionCall&, int32_t*);
HRESULT PutAutoExposurePercent(OptionCall&, int32_t);
HRESULT GetAutoExposurePercent(OptionCall&, int32_t*);
HRESULT GetAutoExpStable(OptionCall&, int32_t*);
HRESULT PutAutoExpoTrigger(OptionCall&, int32_t);
HRESULT GetAutoExpoTrigger(OptionCall&, int32_t*);
HRESULT PutDynamicDefect(OptionCall&, int32_t);
HRESULT GetDynamicDefect(OptionCall&, int32_t*);
HRESULT PutExpoTimeDamp(OptionCall&, int32_t);
HRESULT GetExpoTimeDamp(OptionCall&, int32_t*);
HRESULT PutExpoGainDamp(OptionCall&, int32_t);
HRESULT GetExpoGainDamp(OptionCall&, int32_t*);
HRESULT PutPseudoStart(OptionCall&, int32_t);
HRESULT GetPseudoStart(OptionCall&, int32_t*);
HRESULT PutPseudoEnd(OptionCall&, int32_t);
HRESULT GetPseudoEnd(OptionCall&, int32_t*);
HRESULT PutPseudoEnable(OptionCall&, int32_t);
HRESULT GetPseudoEnable(OptionCall&, int32_t*);
HRESULT PutOverExpPolicy(OptionCall&, int32_t);
HRESULT GetOverExpPolicy(OptionCall&, int32_t*);

// ---- Sensor options: formats, trigger, binning, levels, frame rate ----
HRESULT PutBitDepth(OptionCall&, int32_t);
// put_Option does not consult gates, so a condition that must also hold for writes has to be
// tested in the put itself.
HRESULT GateBitDepth(OptionCall&);
HRESULT GetBitDepth(OptionCall&, int32_t*);
HRESULT PutTrigger(OptionCall&, int32_t);
HRESULT GetTrigger(OptionCall&, int32_t*);
HRESULT PutBlackLevel(OptionCall&, int32_t);
HRESULT GateBlackLevel(OptionCall&);
HRESULT GetBlackLevel(OptionCall&, int32_t*);
HRESULT PutBinning(OptionCall&, int32_t);
HRESULT GetBinning(OptionCall&, int32_t*);
HRESULT PutCg(OptionCall&, int32_t);
HRESULT GateCg(OptionCall&);
HRESULT GetCg(OptionCall&, int32_t*);
HRESULT PutPixelFormat(OptionCall&, int32_t);
HRESULT GetPixelFormat(OptionCall&, int32_t*);
HRESULT PutDdrDepth(OptionCall&, int32_t);
HRESULT GateDdrDepth(OptionCall&);
HRESULT GetDdrDepth(OptionCall&, int32_t*);
HRESULT PutTestPattern(OptionCall&, int32_t);
HRESULT GetTestPattern(OptionCall&, int32_t*);
// One gate can serve several rows, since get_Option takes the gate from whichever row it found. A
// change to a shared gate then reaches every option that names it.
HRESULT GatePrecise(OptionCall&);
HRESULT GetPreciseMax(OptionCall&, int32_t*);
HRESULT GetPreciseMin(OptionCall&, int32_t*);
HRESULT PutPrecise(OptionCall&, int32_t);
HRESULT GetPrecise(OptionCall&, int32_t*);
HRESULT PutBandwidth(OptionCall&, int32_t);
HRESULT GetBandwidth(OptionCall&, int32_t*);
HRESULT PutIsp(OptionCall&, int32_t);
HRESULT GateIsp(OptionCall&);
HRESULT GetIsp(OptionCall&, int32_t*);
HRESULT PutLowNoise(OptionCall&, int32_t);
HRESULT GateLowNoise(OptionCall&);
HRESULT GetLowNoise(OptionCall&, int32_t*);
HRESULT PutHighFullwell(OptionCall&, int32_t);
HRESULT GateHighFullwell(OptionCall&);
HRESULT GetHighFullwell(OptionCall&, int32_t*);

// ---- Device options: cooling, heater, light, events, network, motors ----
HRESULT PutFan(OptionCall&, int32_t);
HRESULT GateFan(OptionCall&);
HRESULT GetFan(OptionCall&, int32_t*);
HRESULT PutTec(OptionCall&, int32_t);
HRESULT GateTec(OptionCall&);
HRESULT GetTec(OptionCall&, int32_t*);
HRESULT PutTecTarget(OptionCall&, int32_t);
HRESULT GetTecTarget(OptionCall&, int32_t*);
HRESULT GetTecVoltage(OptionCall&, int32_t*);
HRESULT PutTecVoltageMax(OptionCall&, int32_t);
HRESULT GetTecVoltageMax(OptionCall&, int32_t*);
HRESULT GetTecVoltageRange(OptionCall&, int32_t*);
// No get is declared for this one. Reading a row without a get gives E_NOTIMPL if it is marked
// reserved; otherwise the gate, if there is one, answers first, then a null pointer gives
// E_POINTER and a valid one E_INVALIDARG.
HRESULT PutDeviceReset(OptionCall&, int32_t);
HRESULT PutFocusPos(OptionCall&, int32_t);
HRESULT GateFocusMotor(OptionCall&);
HRESULT GetFocusPos(OptionCall&, int32_t*);
HRESULT PutAfMode(OptionCall&, int32_t);
HRESULT GateLens(OptionCall&);
HRESULT GetAfMode(OptionCall&, int32_t*);
HRESULT GetAfStatus(OptionCall&, int32_t*);
HRESULT PutReload(OptionCall&, int32_t);
HRESULT GateReload(OptionCall&);
HRESULT GetReload(OptionCall&, int32_t*);
HRESULT PutSequencerOnOff(OptionCall&, int32_t);
HRESULT GateSequencer(OptionCall&);
HRESULT GetSequencerOnOff(OptionCall&, int32_t*);
HRESULT PutSequencerNumber(OptionCall&, int32_t);
HRESULT GetSequencerNumber(OptionCall&, int32_t*);
HRESULT PutSequencerExpoTime(OptionCall&, int32_t);
HRESULT GetSequencerExpoTime(OptionCall&, int32_t*);
HRESULT PutSequencerExpoGain(OptionCall&, int32_t);
HRESULT GateSequencerGain(OptionCall&);
HRESULT GetSequencerExpoGain(OptionCall&, int32_t*);
HRESULT PutDenoise(OptionCall&, int32_t);
HRESULT GateDenoise(OptionCall&);
HRESULT GetDenoise(OptionCall&, int32_t*);
HRESULT GetHeatMax(OptionCall&, int32_t*);
HRESULT PutHeat(OptionCall&, int32_t);
HRESULT GateHeat(OptionCall&);
HRESULT GetHeat(OptionCall&, int32_t*);
HRESULT GetNetParam0022(OptionCall&, int32_t*);
HRESULT GetNetParam1024(OptionCall&, int32_t*);
HRESULT GetNetParam1025(OptionCall&, int32_t*);
HRESULT PutGlobalReset(OptionCall&, int32_t);
HRESULT GateGlobalReset(OptionCall&);
HRESULT GetGlobalReset(OptionCall&, int32_t*);
HRESULT GateLightSource(OptionCall&);
HRESULT GetLightSourceMax(OptionCall&, int32_t*);
HRESULT PutLightSource(OptionCall&, int32_t);
HRESULT GetLightSource(OptionCall&, int32_t*);
HRESULT PutHeartbeat(OptionCall&, int32_t);
HRESULT GateEventHardware(OptionCall&);
HRESULT GetHeartbeat(OptionCall&, int32_t*);
HRESULT GetPacketCount(OptionCall&, int32_t*);
HRESULT PutAntiShutter(OptionCall&, int32_t);
HRESULT GateAntiShutter(OptionCall&);
HRESULT GetAntiShutter(OptionCall&, int32_t*);
HRESULT PutDelay(OptionCall&, int32_t);
HRESULT GateDelay(OptionCall&);
HRESULT GetDelay(OptionCall&, int32_t*);
HRESULT PutHdrKb(OptionCall&, int32_t);
HRESULT GateHdr(OptionCall&);
HRESULT GetHdrKb(OptionCall&, int32_t*);
HRESULT PutHdrThreshold(OptionCall&, int32_t);
HRESULT GetHdrThreshold(OptionCall&, int32_t*);
HRESULT PutGigeTimeout(OptionCall&, int32_t);
HRESULT GateNetwork(OptionCall&);
HRESULT GetGigeTimeout(OptionCall&, int32_t*);
HRESULT GateOverclock(OptionCall&);
HRESULT GetOverclockMax(OptionCall&, int32_t*);
HRESULT PutOverclock(OptionCall&, int32_t);
HRESULT GetOverclock(OptionCall&, int32_t*);
// Also a put without a get. put_Option calls LogPutOption before the put runs, so the logging step
// happens even for a write that is then refused.
HRESULT PutResetSensor(OptionCall&, int32_t);
HRESULT PutMotorNumber(OptionCall&, int32_t);
HRESULT GetMotorNumber(OptionCall&, int32_t*);
HRESULT PutLowPower(OptionCall&, int32_t);
HRESULT GateLowPower(OptionCall&);
HRESULT GetLowPower(OptionCall&, int32_t*);
HRESULT PutReadoutMode(OptionCall&, int32_t);
HRESULT GateReadoutMode(OptionCall&);
HRESULT GetReadoutMode(OptionCall&, int32_t*);
HRESULT PutDigitalGain(OptionCall&, int32_t);
HRESULT GetDigitalGain(OptionCall&, int32_t*);
HRESULT PutEventHardware(OptionCall&, int32_t);
HRESULT GateEventType(OptionCall&);
HRESULT GetEventHardware(OptionCall&, int32_t*);
HRESULT PutMotorPos(OptionCall&, int32_t);
// A get is the last step of get_Option and its result is returned as it stands, so an error found
// while reading reaches the caller unchanged.
HRESULT GetMotorPos(OptionCall&, int32_t*);

}  // namespace vandrel
