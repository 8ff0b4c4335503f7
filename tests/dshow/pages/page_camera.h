/*
 * Keeps a camera's state in public fields: setters store into them and getters read the same
 * fields back, so a value a page writes is what it reads next. A test seeds the fields and puts
 * getter names into failing before it runs page code, then compares calls, where the lines stand
 * in the order the writes came. Setters never look at failing, so they succeed even when their
 * getter is set to fail. The one-shot white balance calls produce no result of their own; they
 * keep the callback and its context so that a test can fire them when it chooses.
 */
#pragma once
// A camera for the pages' rules: the values the pages read are fields, a
// getter fails when its name is listed, and every setter and one-shot call
// is recorded as a line ("put_TempTint 6503 1000") and kept.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/stub_camera.h"

namespace vandrel::pages::test {

class PageCamera : public dshow::test::StubCamera {
  public:
    // ---- colour ----
    HRESULT get_TempTint(int32_t* temperature, int32_t* tint) override {
        // A failing getter returns before it touches the outputs, so the caller's variables keep
        // what they held.
        if (Fails("get_TempTint")) return E_FAIL;
        *temperature = this->temperature;
        *tint = this->tint;
        return S_OK;
    }
    HRESULT put_TempTint(int32_t t, int32_t n) override {
        // The fields change before the line is recorded, so the next get_TempTint already returns
        // the new pair.
        temperature = t, tint = n;
        return Record("put_TempTint", t, n);
    }
    HRESULT get_WhiteBalanceGain(int32_t out[3]) override {
        if (Fails("get_WhiteBalanceGain")) return E_FAIL;
        for (int i = 0; i < 3; ++i) out[i] = gains[i];
        return S_OK;
    }
    HRESULT put_WhiteBalanceGain(const int32_t in[3]) override {
        for (int i = 0; i < 3; ++i) gains[i] = in[i];
        // The three gains go into one line, so gains of 1, 2 and 3 read "put_WhiteBalanceGain 1 2
        // 3".
        return Record("put_WhiteBalanceGain", in[0], in[1], in[2]);
    }
    HRESULT AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) override {
        // callbackContext is shared with AwbInit: the later of the two calls overwrites it, while
        // each callback pointer has its own field.
        tempTintCallback = callback, callbackContext = context;
        return Record("AwbOnce");
    }
    HRESULT AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) override {
        gainCallback = callback, callbackContext = context;
        return Record("AwbInit");
    }
    // values["hue"] is evaluated before Get looks at failing, and operator[] adds a 0 for a
    // missing key. A value the test never seeded therefore reads as 0 with S_OK, here and in the
    // getters below built the same way.
    HRESULT get_Hue(int32_t* v) override { return Get("get_Hue", v, values["hue"]); }
    HRESULT put_Hue(int32_t v) override { return Put("put_Hue", "hue", v); }
    HRESULT get_Saturation(int32_t* v) override {
        return Get("get_Saturation", v, values["saturation"]);
    }
    HRESULT put_Saturation(int32_t v) override { return Put("put_Saturation", "saturation", v); }
    HRESULT get_Brightness(int32_t* v) override {
        return Get("get_Brightness", v, values["brightness"]);
    }
    HRESULT put_Brightness(int32_t v) override { return Put("put_Brightness", "brightness", v); }
    HRESULT get_Contrast(int32_t* v) override { return Get("get_Contrast", v, values["contrast"]); }
    HRESULT put_Contrast(int32_t v) override { return Put("put_Contrast", "contrast", v); }
    HRESULT get_Gamma(int32_t* v) override { return Get("get_Gamma", v, values["gamma"]); }
    HRESULT put_Gamma(int32_t v) override { return Put("put_Gamma", "gamma", v); }

    // ---- miscellaneous ----
    HRESULT get_HZ(int32_t* v) override { return Get("get_HZ", v, values["hz"]); }
    HRESULT put_HZ(int32_t v) override { return Put("put_HZ", "hz", v); }
    HRESULT get_Chrome(int32_t* v) override { return Get("get_Chrome", v, values["chrome"]); }
    HRESULT put_Chrome(int32_t v) override { return Put("put_Chrome", "chrome", v); }
    HRESULT get_HFlip(int32_t* v) override { return Get("get_HFlip", v, values["hflip"]); }
    HRESULT put_HFlip(int32_t v) override { return Put("put_HFlip", "hflip", v); }
    HRESULT get_VFlip(int32_t* v) override { return Get("get_VFlip", v, values["vflip"]); }
    HRESULT put_VFlip(int32_t v) override { return Put("put_VFlip", "vflip", v); }
    HRESULT get_Mode(int32_t* v) override { return Get("get_Mode", v, values["mode"]); }
    HRESULT put_Mode(int32_t v) override { return Put("put_Mode", "mode", v); }
    HRESULT get_BitDepth(int32_t* v) override { return Get("get_BitDepth", v, values["bitdepth"]); }
    HRESULT put_BitDepth(int32_t v) override { return Put("put_BitDepth", "bitdepth", v); }
    HRESULT get_Option(uint32_t id, int32_t* v) override {
        // A listed failure and a missing option give the same E_NOTIMPL. The entry in failing
        // carries the number, as in "get_Option 7". The count check must come before options[id],
        // which would otherwise create the option it is asked about.
        if (Fails("get_Option " + std::to_string(id)) || !options.count(id)) return E_NOTIMPL;
        if (!v) return E_POINTER;  // a question whether the option exists
        *v = options[id];
        return S_OK;
    }
    HRESULT put_Option(uint32_t id, int32_t v) override {
        // Writing an option also makes it exist, so get_Option finds it from then on.
        options[id] = v;
        return Record("put_Option", id, v);
    }

    // ---- frame rate ----
    HRESULT get_MaxSpeed() override { return maxSpeed; }
    HRESULT get_Speed(uint16_t* v) override {
        // The speed is held as a 32-bit value and cut to 16 bits on the way out, so a seeded 65537
        // would read as 1.
        if (Fails("get_Speed")) return E_FAIL;
        *v = static_cast<uint16_t>(values["speed"]);
        return S_OK;
    }
    HRESULT put_Speed(uint16_t v) override { return Put("put_Speed", "speed", v); }

    // ---- region ----
    HRESULT get_Size(uint32_t* width, uint32_t* height) override {
        if (Fails("get_Size")) return E_FAIL;
        *width = size[0], *height = size[1];
        return S_OK;
    }
    HRESULT get_WBRect(OrvixcamRect* rect) override {
        if (Fails("get_WBRect")) return E_FAIL;
        *rect = region;
        return S_OK;
    }
    HRESULT put_WBRect(const OrvixcamRect* rect) override {
        // The rectangle is copied, so the caller's may go away after the call; it must not be
        // null.
        region = *rect;
        return Record("put_WBRect", rect->left, rect->top, rect->right, rect->bottom);
    }
    // Leaves only its line in calls; there is no field to read back.
    HRESULT put_AEAuxRectBlink(int32_t on) override { return Record("put_AEAuxRectBlink", on); }

    // Matches the whole name, so for options the number has to be part of the entry.
    bool Fails(const std::string& getter) const { return failing.count(getter) != 0; }

    int32_t temperature = 6503, tint = 1000;
    int32_t gains[3] = {0, 0, 0};
    std::map<std::string, int32_t> values;
    std::map<uint32_t, int32_t> options;
    // Returned as the HRESULT itself, not through a pointer, so a test sets a negative value here
    // to make get_MaxSpeed fail.
    HRESULT maxSpeed = 0;
    uint32_t size[2] = {0, 0};
    OrvixcamRect region = {};
    std::set<std::string> failing;
    std::vector<std::string> calls;
    PVANDRELCAM_TEMPTINT_CALLBACK tempTintCallback = nullptr;
    PVANDRELCAM_WBGAIN_CALLBACK gainCallback = nullptr;
    void* callbackContext = nullptr;

  private:
    HRESULT Get(const char* name, int32_t* out, int32_t value) const {
        if (Fails(name)) return E_FAIL;
        *out = value;
        return S_OK;
    }
    // name goes into the recorded line and field is the key in values. The key must be spelled as
    // in the matching getter, or the value written would read back as 0.
    HRESULT Put(const char* name, const char* field, int32_t value) {
        values[field] = value;
        return Record(name, value);
    }
    // The fold over the comma operator appends the arguments from left to right, each after one
    // space: Record("put_Hue", -5) keeps "put_Hue -5", and a call without arguments keeps the bare
    // name. Arguments print as the stream prints their type, so a uint8_t would appear as a
    // character and needs widening first.
    template <typename... Args>
    HRESULT Record(const char* name, Args... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        calls.push_back(line.str());
        return S_OK;
    }
};

}  // namespace vandrel::pages::test
