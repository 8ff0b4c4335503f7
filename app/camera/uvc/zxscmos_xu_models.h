#pragma once
// The camera models behind the extension units: each turns gain (id 5),
// exposure time (id 6) and the flips (ids 21, 22) into its own sensor's
// registers and exposure-timing bytes.
#include "camera/uvc/zxscmos_xu.h"

// What every model shares: the ranges of ids 5 and 6 and the dispatch of
// its four ids; a gain is clamped into the model's range before converting.
class XuModel : public ZXSCMOSXUMAC {
  public:
    int64_t gainMaximum() const { return m_gainMax; }
    int64_t exposureMaximum() const { return m_exposureMax; }

  protected:
    XuModel(int64_t gainMax, int64_t exposureMax)
        : m_gainMax(gainMax), m_exposureMax(exposureMax) {}

    void _range(uint32_t id, int64_t* min, int64_t* max, int64_t* def) override;
    void _put(uint32_t id, int64_t value) override;
    void _get(uint32_t id, int64_t* value) override;

    virtual void putGain(int64_t gain) = 0;
    virtual void getGain(int64_t* gain) = 0;
    virtual void putExposure(int64_t microseconds) = 0;
    virtual void getExposure(int64_t* microseconds) = 0;
    virtual void putFlip(bool vertical, bool on) = 0;
    virtual void getFlip(bool vertical, int64_t* on) = 0;

    // The exposure-timing selector of unit 3, `length` bytes.
    void putTiming(const uint8_t* bytes, int length);
    void getTiming(uint8_t* bytes, int length);

  private:
    int64_t m_gainMax;
    int64_t m_exposureMax;
};

// The six formulas each model class gives, declared alike in every one.
#define XU_MODEL_FORMULAS                             \
    void putGain(int64_t gain) override;              \
    void getGain(int64_t* gain) override;             \
    void putExposure(int64_t microseconds) override;  \
    void getExposure(int64_t* microseconds) override; \
    void putFlip(bool vertical, bool on) override;    \
    void getFlip(bool vertical, int64_t* on) override;

class XuModelA : public XuModel {
  public:
    XuModelA() : XuModel(500, 1000000) {}

  protected:
    XU_MODEL_FORMULAS
};

// The same sensor as XuModelA.
class XuModelC : public XuModelA {};

class XuModelB : public XuModel {
  public:
    XuModelB() : XuModel(5000, 2000000) {}

  protected:
    XU_MODEL_FORMULAS
};

class XuModelD : public XuModel {
  public:
    XuModelD() : XuModel(3000, 2000000) {}

  protected:
    XU_MODEL_FORMULAS
};

class XuModelE : public XuModel {
  public:
    XuModelE() : XuModel(1500, 2000000) {}

  protected:
    XU_MODEL_FORMULAS
};

// The same sensor as XuModelE.
class XuModelI : public XuModelE {};

class XuModelF : public XuModel {
  public:
    XuModelF() : XuModel(5000, 2000000) {}

  protected:
    // Vertical flip only.
    XU_MODEL_FORMULAS
};

class XuModelG : public XuModel {
  public:
    XuModelG() : XuModel(1500, 2000000) {}

  protected:
    XU_MODEL_FORMULAS
};

class XuModelH : public XuModel {
  public:
    XuModelH() : XuModel(5000, 2000000) {}

  protected:
    XU_MODEL_FORMULAS
};
