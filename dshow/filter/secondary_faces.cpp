/*
 * Forwards the calls of six camera interfaces to the open camera. The owner is asked for its
 * camera on each forwarded call, so no camera pointer is kept here between calls. One template
 * helper finds the interface and chooses the result when there is none, and a macro supplies its
 * identifier and the call. Two methods take another path: the model name comes from the owner's
 * record, and a preset load goes through a shared function together with the owner's pauser.
 */
#include "dshow/filter/secondary_faces.h"

#include "dshow/filter/camera_faces.h"

namespace vandrel::dshow {

// `none` is the result when the camera's interface cannot be had. `Face` and `iid` must name the
// same interface, which the macro below ensures by building both from one name.
template <typename Face, typename Call>
HRESULT SecondaryFaces::Through(const Iid& iid, HRESULT none, Call call) {
    Face* face = CameraFace<Face>(owner_.FilterCamera(), iid);
    return face ? call(*face) : none;
}

// Each interface is a separate base with its own address, so the cast to that base must come
// before the conversion to void*; a plain `this` would give callers the wrong method table. No
// reference is added here.
void* SecondaryFaces::Face(const Iid& iid) {
    if (iid == kIidIStillImage) return static_cast<IStillImage*>(this);
    if (iid == kIidISerialNumber) return static_cast<ISerialNumber*>(this);
    if (iid == kIidIInternal) return static_cast<IInternal*>(this);
    if (iid == kIidIVersion) return static_cast<IVersion*>(this);
    if (iid == kIidIPreset) return static_cast<IPreset*>(this);
    if (iid == kIidIST4) return static_cast<IST4*>(this);
    return nullptr;
}

// The owner answers, so a query made through one of these faces gives what a query on the owner
// gives, as COM identity requires.
HRESULT SecondaryFaces::QueryInterface(const Iid& iid, void** out) {
    return owner_.OwnerQueryInterface(iid, out);
}

// `call` is pasted after `face.`, so it is written as a bare method call with its arguments. For
// example, (IST4, E_UNEXPECTED, ST4GuideState()) asks for kIidIST4 and runs face.ST4GuideState().
#define VANDREL_THROUGH(Face, none, call) \
    Through<Face>(kIid##Face, none, [&](Face& face) { return face.call; })

HRESULT SecondaryFaces::put_StillSize(uint32_t width, uint32_t height) {
    return VANDREL_THROUGH(IStillImage, E_UNEXPECTED, put_StillSize(width, height));
}
HRESULT SecondaryFaces::get_StillSize(uint32_t* width, uint32_t* height) {
    return VANDREL_THROUGH(IStillImage, E_UNEXPECTED, get_StillSize(width, height));
}
HRESULT SecondaryFaces::put_eStillSize(uint32_t index) {
    return VANDREL_THROUGH(IStillImage, E_UNEXPECTED, put_eStillSize(index));
}
HRESULT SecondaryFaces::get_eStillSize(uint32_t* index) {
    return VANDREL_THROUGH(IStillImage, E_UNEXPECTED, get_eStillSize(index));
}
// The count itself is the return value, so the fallback is 0, meaning no resolutions, rather than
// an error code that would read as a negative count.
HRESULT SecondaryFaces::get_StillResolutionNumber() {
    return VANDREL_THROUGH(IStillImage, 0, get_StillResolutionNumber());
}
HRESULT SecondaryFaces::get_StillResolution(uint32_t index, uint32_t* width, uint32_t* height) {
    return VANDREL_THROUGH(IStillImage, E_UNEXPECTED, get_StillResolution(index, width, height));
}
HRESULT SecondaryFaces::get_SerialNumber(char serial[32]) {
    return VANDREL_THROUGH(ISerialNumber, E_UNEXPECTED, get_SerialNumber(serial));
}
// Does not ask the camera, so the answer depends only on the name the owner holds.
HRESULT SecondaryFaces::get_ModelName(char* name) {
    return ModelNameNarrow(owner_.ModelName(), name, narrow_);
}
// The rate is the return value here and in the overload below, hence 0 as the fallback in both.
HRESULT SecondaryFaces::get_MaxFrameRate(uint32_t index) {
    return VANDREL_THROUGH(IInternal, 0, get_MaxFrameRate(index));
}
HRESULT SecondaryFaces::get_MaxFrameRate() {
    return VANDREL_THROUGH(IInternal, 0, get_MaxFrameRate());
}
HRESULT SecondaryFaces::put_ModeTime(int32_t trigger, uint32_t time) {
    return VANDREL_THROUGH(IInternal, E_UNEXPECTED, put_ModeTime(trigger, time));
}
HRESULT SecondaryFaces::get_ModeTime(int32_t trigger, uint32_t* time) {
    return VANDREL_THROUGH(IInternal, E_UNEXPECTED, get_ModeTime(trigger, time));
}
HRESULT SecondaryFaces::put_ProcessFlags(uint8_t flags) {
    return VANDREL_THROUGH(IInternal, E_UNEXPECTED, put_ProcessFlags(flags));
}
HRESULT SecondaryFaces::get_ProcessFlags(uint8_t* flags) {
    return VANDREL_THROUGH(IInternal, E_UNEXPECTED, get_ProcessFlags(flags));
}
HRESULT SecondaryFaces::put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                                         uint32_t mode) {
    return VANDREL_THROUGH(IInternal, E_UNEXPECTED, put_PipelineHook(callback, context, mode));
}
HRESULT SecondaryFaces::get_FwVersion(char* text) {
    return VANDREL_THROUGH(IVersion, E_UNEXPECTED, get_FwVersion(text));
}
HRESULT SecondaryFaces::get_HwVersion(char* text) {
    return VANDREL_THROUGH(IVersion, E_UNEXPECTED, get_HwVersion(text));
}
HRESULT SecondaryFaces::get_ProductionDate(char* text) {
    return VANDREL_THROUGH(IVersion, E_UNEXPECTED, get_ProductionDate(text));
}
HRESULT SecondaryFaces::get_FpgaVersion(char* text) {
    return VANDREL_THROUGH(IVersion, E_UNEXPECTED, get_FpgaVersion(text));
}
HRESULT SecondaryFaces::get_Revision(uint16_t* revision) {
    return VANDREL_THROUGH(IVersion, E_UNEXPECTED, get_Revision(revision));
}
// The count comes back as the result, but here the fallback is an error, so callers must check for
// a negative value before using it as a count.
HRESULT SecondaryFaces::get_PresetCount() {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, get_PresetCount());
}
HRESULT SecondaryFaces::get_PresetName(char name[128]) {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, get_PresetName(name));
}
HRESULT SecondaryFaces::get_Preset(uint32_t index, uint8_t record[376]) {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, get_Preset(index, record));
}
HRESULT SecondaryFaces::SavePreset(const char* name) {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, SavePreset(name));
}
// The dshow:: prefix is needed because this method's name hides the free function. The pauser goes
// along so that the streaming threads can be held while the preset changes the camera.
HRESULT SecondaryFaces::LoadPreset(int32_t index) {
    return dshow::LoadPreset(owner_.FilterCamera(), owner_.FilterPauser(), index);
}
HRESULT SecondaryFaces::UpdatePreset(uint32_t index) {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, UpdatePreset(index));
}
HRESULT SecondaryFaces::put_PresetTable(const uint8_t* records, uint32_t count) {
    return VANDREL_THROUGH(IPreset, E_UNEXPECTED, put_PresetTable(records, count));
}
HRESULT SecondaryFaces::ST4Guide(uint32_t direction, uint32_t duration) {
    return VANDREL_THROUGH(IST4, E_UNEXPECTED, ST4Guide(direction, duration));
}
HRESULT SecondaryFaces::ST4GuideState() {
    return VANDREL_THROUGH(IST4, E_UNEXPECTED, ST4GuideState());
}

#undef VANDREL_THROUGH

}  // namespace vandrel::dshow
