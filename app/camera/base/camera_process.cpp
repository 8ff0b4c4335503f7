// Live stitching and extended depth of field: starting and stopping an
// engine with its view tab, handing frames over, and the engines' callbacks
// turned into slots that run in the GUI thread.
#include <algorithm>
#include <climits>
#include <exception>

#include "camera/base/camera.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/window_host.h"
#include "fylmora/liveedf/edffuser/edfpro.h"
#include "fylmora/livestitch/zxprocessor.h"
#include "processing/edf_view.h"
#include "processing/stitch_processor_engine.h"
#include "processing/stitch_view.h"
#include "processing/stitch_widget.h"

using fylmora::CEdfPro;
using fylmora::CZxProcessor;

namespace {
// The stitching canvas is this many frames wide and high.
constexpr long long kCanvasFrames = 8;
// The corner of the depth-of-field view that shows the live image.
constexpr ePOS kEdfInsetCorner = PosBottomLeft;

QString text(const char* id) {
    return g_ml ? g_ml->value(id) : QString::fromLatin1(id);
}
}  // namespace

void ZxCamera::connectProcessingSignals() {
    // Automatic connections: emitted on an engine's worker, run in the GUI
    // thread.
    connect(this, &ZxCamera::showStitchImage, this, &ZxCamera::onShowStitchImage);
    connect(this, &ZxCamera::doStitchEvent, this, &ZxCamera::onDoStitchEvent);
    connect(this, &ZxCamera::showEdfImage, this, &ZxCamera::onShowEdfImage);
    connect(this, &ZxCamera::doEdfEvent, this, &ZxCamera::onDoEdfEvent);
}

void ZxCamera::doProcess(eAdvMode mode) {
    if (isProcessing()) {
        stopProcess();
        return;
    }
    if (!g_mw) return;
    bool started = false;
    if (mode == AdvEdf)
        started = startEdf();
    else if (mode == AdvStitch)
        started = startStitching();
    // Auto exposure is off while an engine runs; the user's choice is kept
    // for when it stops.
    if (!started) return;
    m_autoExpBeforeProcessing = curParams.autoExp.enabled && curParams.autoExp.value != 0;
    emit sendEvent(EventAutoExposure, 0);
}

bool ZxCamera::startEdf() {
    ZxEdfView* view = g_mw->createEdfView(kEdfInsetCorner);
    if (!view) return false;
    view->setProcessing(true);
    g_mw->addViewTab(view, text("ids_edf"), width(), height(), g_mw->curCalibrationResolution(),
                     true);
    try {
        edfPro = std::make_unique<CEdfPro>(0, &ZxCamera::edfCallback, &ZxCamera::edfEventCallback,
                                           this, fylmora::FormatRgb24);
        edfPro->startProcess();
    } catch (const std::exception&) {
        edfPro.reset();
        failProcessing("ids_errgeneric");
        return false;
    }
    return true;
}

bool ZxCamera::startStitching() {
    ZxStitchView* view = g_mw->createStitchView();
    if (!view) return false;
    const long long canvasW = kCanvasFrames * width(), canvasH = kCanvasFrames * height();
    view->setProcessing(true);
    g_mw->addViewTab(view, text("ids_stitch"), int(std::min<long long>(canvasW, INT_MAX)),
                     int(std::min<long long>(canvasH, INT_MAX)), g_mw->curCalibrationResolution(),
                     true);
    // A canvas the engine cannot hold is told as a failed stitch instead of
    // an allocation that ends the program.
    if (canvasW <= 0 || canvasH <= 0 || canvasW > INT_MAX || canvasH > INT_MAX) {
        failProcessing("ids_stitchfail");
        return false;
    }
    try {
        stitcher = std::make_unique<CZxProcessor>(
            width(), height(), canvasW, canvasH, 0, &ZxCamera::stitchCallback,
            &ZxCamera::stitchEventCallback, this, fylmora::FormatRgb24);
    } catch (const std::exception&) {
        stitcher.reset();
        failProcessing("ids_stitchfail");
        return false;
    }
    m_stitchReader = std::make_unique<ZxProcessorEngine>(*stitcher);
    view->installProcessor(m_stitchReader.get());
    stitcher->startProcess();
    return true;
}

void ZxCamera::failProcessing(const char* textId) {
    ZxMessageBox box(hostWindow(), text(textId), MsgOk, MsgOk);
    box.display();
    if (g_mw) g_mw->resetAdvStatus(true);
    stopProcess();
}

void ZxCamera::deleteEngines() {
    if (stitcher) {
        stitcher.reset();
        m_stitchReader.reset();
    } else {
        edfPro.reset();
    }
}

void ZxCamera::stopProcess() {
    if (g_mw) g_mw->endProcessing();
    deleteEngines();
    edfResult.clear();
    edfResult.shrink_to_fit();
    m_edfMaxRows = 0;
    if (dfc) {
        emit sendEvent(EventDfcLost, 0);
        dfc.reset();
    }
    if (m_autoExpBeforeProcessing) {
        m_autoExpBeforeProcessing = false;
        emit sendEvent(EventAutoExposure, 1);
    }
}

void ZxCamera::pushToProcessing(void* data, int width, int height, int bits) {
    if (stitcher)
        stitcher->pushBack(data, width, height, bits, 0);
    else if (edfPro) {
        m_edfMaxRows = std::max(m_edfMaxRows, height);
        edfPro->pushBack(data, width, height, bits, 0);
    }
}

void ZxCamera::doProcessError() {
    const char* id = edfPro ? "ids_errgeneric" : stitcher ? "ids_stitchfail" : nullptr;
    if (id) {
        ZxMessageBox box(hostWindow(), text(id), MsgOk, MsgOk);
        box.display();
    }
    if (g_mw) g_mw->resetAdvStatus(true);
    stopProcess();
}

void ZxCamera::stitchCallback(void* user, void* outData, int, int outW, int outH, int curW,
                              int curH, int, int posX, int posY,
                              fylmora::eFylmoraStitchQuality quality, float sharpness, int bupdate,
                              int bsize) {
    auto* self = static_cast<ZxCamera*>(user);
    if (!self) return;
    emit self->showStitchImage(outData, outW, outH, curW, curH, posX, posY, int(quality), sharpness,
                               bupdate, bsize);
}

void ZxCamera::stitchEventCallback(void* user, fylmora::eFylmoraStitchEvent event) {
    if (auto* self = static_cast<ZxCamera*>(user)) emit self->doStitchEvent(int(event));
}

void ZxCamera::edfCallback(void* user, int result, void* outData, int stride, int outW, int outH,
                           int outType) {
    if (auto* self = static_cast<ZxCamera*>(user))
        emit self->showEdfImage(result, outData, stride, outW, outH, outType);
}

void ZxCamera::edfEventCallback(void* user, fylmora::eFylmoraEdfEvent event) {
    if (auto* self = static_cast<ZxCamera*>(user)) emit self->doEdfEvent(int(event));
}

void ZxCamera::onShowStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX,
                                 int posY, int quality, float sharpness, int bupdate, int bsize) {
    if (!outData) {
        stopProcess();
        return;
    }
    if (!g_mw || !stitcher) return;  // a result queued before the stop
    auto* view = qobject_cast<ZxStitchView*>(g_mw->curView());
    if (view && view->processing())
        view->present(outData, outW, outH, curW, curH, posX, posY, quality, sharpness, bupdate,
                      bsize);
}

void ZxCamera::onDoStitchEvent(int evt) {
    if (!g_mw || !stitcher) return;
    auto* view = qobject_cast<ZxStitchView*>(g_mw->processingView());
    if (!view) return;
    switch (evt) {
        case fylmora::StitchEventError:
        case fylmora::StitchEventNoMemory:
            doProcessError();
            break;
        case fylmora::StitchEventExpanding:
            view->stitchWidget()->setExpanding(true);
            break;
        case fylmora::StitchEventExpandFailed:
        case fylmora::StitchEventExpanded:
            view->stitchWidget()->setExpanding(false);
            break;
        default:
            break;
    }
}

void ZxCamera::onShowEdfImage(int, void*, int stride, int outW, int outH, int) {
    if (!edfPro || !g_mw) return;  // a result queued before the stop
    if (stride <= 0 || outH <= 0) return;
    // The result may grow while the run goes on: the buffer grows with it.
    // The copy takes the engine's current result, which may have grown since
    // this report was queued; it is at most as tall as the frames given.
    const size_t needed = size_t(stride) * size_t(std::max(outH, m_edfMaxRows));
    if (edfResult.size() < needed) {
        try {
            edfResult.resize(needed);
        } catch (const std::bad_alloc&) {
            stopProcess();
            return;
        }
    }
    edfPro->readData(edfResult.data(), stride);
    auto* view = qobject_cast<ZxEdfView*>(g_mw->curView());
    if (view && view->processing()) view->presentResult(edfResult.data(), outW, outH);
}

void ZxCamera::onDoEdfEvent(int evt) {
    if (!edfPro || !g_mw) return;
    if (evt != fylmora::EdfEventError && evt != fylmora::EdfEventNoMemory) return;
    if (qobject_cast<ZxEdfView*>(g_mw->processingView())) doProcessError();
}
