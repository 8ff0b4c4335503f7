#pragma once
// The live stitching engine of fylmora as the stitching view reaches it.
#include "processing/stitch_engine.h"

namespace fylmora {
class CZxProcessor;
}

class ZxProcessorEngine : public ZxStitchEngine {
  public:
    // The processor is borrowed and must outlive this object.
    explicit ZxProcessorEngine(fylmora::CZxProcessor& processor) : m_processor(processor) {}

    bool getData(void* dst, int dstW, int dstH, int x, int y, int w, int h) override;
    void stopProcess() override;
    void getCropParams(int& x, int& y, int& w, int& h) override;

  private:
    fylmora::CZxProcessor& m_processor;
};
