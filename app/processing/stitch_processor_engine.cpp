/*
 * Forwards the stitching view's engine calls to the borrowed processor; pixel copies go through
 * its canvas, the rest to the processor itself.
 */
#include "processing/stitch_processor_engine.h"

#include "fylmora/livestitch/zxprocessor.h"

bool ZxProcessorEngine::getData(void* dst, int dstW, int dstH, int x, int y, int w, int h) {
    return m_processor.canvas().getData(dst, dstW, dstH, x, y, w, h);
}

void ZxProcessorEngine::stopProcess() {
    m_processor.stopProcess();
}

void ZxProcessorEngine::getCropParams(int& x, int& y, int& w, int& h) {
    m_processor.getCropParams(x, y, w, h);
}
