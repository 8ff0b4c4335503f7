#pragma once
// The depth-of-field view fed as the camera wrapper feeds it: frames pushed
// into the live fusion engine go to the view's inset; each result the engine
// reports on its worker reaches the GUI thread through a queued call, is
// copied out of the engine and handed to the view. Also a focus series of a
// drawn scene: each slice sharp in one band, blurred elsewhere.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "files/raw_buffer.h"
#include "fylmora/liveedf/edffuser/edfpro.h"
#include "processing/edf_view.h"

namespace edftest {

// Rows of 24-bit pixels padded to four bytes, as the camera hands them over.
inline std::vector<uchar> rawFrame(const QImage& rgb) {
    const size_t row = size_t(rawRowBytes(rgb.width()));
    std::vector<uchar> data(row * rgb.height(), 0);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(&data[row * y], rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return data;
}

// A scene with detail everywhere: a grid, rings and text on a gradient.
inline QImage drawnScene(QSize size) {
    QImage scene(size, QImage::Format_RGB888);
    QPainter painter(&scene);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 170, 60));
    painter.fillRect(scene.rect(), gradient);
    painter.setPen(QPen(QColor(250, 250, 250), 1));
    for (int x = 0; x < size.width(); x += 12) painter.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 12) painter.drawLine(0, y, size.width(), y);
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    for (int r = 10; r < size.width(); r += 14)
        painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), r, r);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 8);
    painter.setFont(font);
    painter.setPen(QColor(200, 20, 20));
    painter.drawText(scene.rect(), Qt::AlignCenter, QStringLiteral("focus stack"));
    return scene;
}

// `count` slices of the scene: slice i sharp in the i-th horizontal band.
inline std::vector<QImage> focusSeries(const QImage& scene, int count) {
    const cv::Mat sharp(scene.height(), scene.width(), CV_8UC3, const_cast<uchar*>(scene.bits()),
                        size_t(scene.bytesPerLine()));
    cv::Mat blurred;
    cv::GaussianBlur(sharp, blurred, cv::Size(0, 0), 4.0);
    std::vector<QImage> slices;
    for (int i = 0; i < count; ++i) {
        cv::Mat slice = blurred.clone();
        const int top = scene.height() * i / count;
        const int bottom = scene.height() * (i + 1) / count;
        sharp.rowRange(top, bottom).copyTo(slice.rowRange(top, bottom));
        QImage image(scene.size(), QImage::Format_RGB888);
        for (int y = 0; y < scene.height(); ++y)
            std::memcpy(image.scanLine(y), slice.ptr(y), size_t(scene.width()) * 3);
        slices.push_back(image);
    }
    return slices;
}

class EngineFeed {
  public:
    explicit EngineFeed(ZxEdfView& view)
        : m_view(&view),
          m_engine(std::make_unique<fylmora::CEdfPro>(0, &EngineFeed::onResult, nullptr, this,
                                                      fylmora::FormatRgb24)) {
        m_engine->startProcess();
    }

    // One live frame: to the engine's queue and to the inset.
    void push(const QImage& rgb) {
        std::vector<uchar> frame = rawFrame(rgb);
        m_engine->pushBack(frame.data(), rgb.width(), rgb.height(), 24, 0);
        if (m_view) m_view->present(frame.data(), rgb.width(), rgb.height());
    }
    // Lets the GUI thread take results until `count` have reached the view
    // (false after 20 s).
    bool waitForResults(int count) {
        QElapsedTimer clock;
        clock.start();
        while (m_presented < count && clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return m_presented >= count;
    }
    // The last result as copied out of the engine.
    const QImage& lastResult() const { return m_last; }
    fylmora::CEdfPro& engine() { return *m_engine; }

  private:
    // On the engine's worker: only a queued call to the GUI thread.
    static void onResult(void* user, int, void*, int, int w, int h, int) {
        auto* self = static_cast<EngineFeed*>(user);
        // Bound to the feed's own object: calls still queued when it goes are dropped.
        QMetaObject::invokeMethod(
            &self->m_context, [self, w, h] { self->present(w, h); }, Qt::QueuedConnection);
    }
    void present(int w, int h) {
        if (!m_view) return;
        const int row = rawRowBytes(w);
        std::vector<uchar> result(size_t(row) * h);
        m_engine->readData(result.data(), row);
        m_view->presentResult(result.data(), w, h);
        m_last = QImage(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_last.scanLine(y), &result[size_t(row) * y], size_t(w) * 3);
        ++m_presented;
    }

    QPointer<ZxEdfView> m_view;
    QObject m_context;  // goes after the engine, whose worker posts to it
    std::unique_ptr<fylmora::CEdfPro> m_engine;
    QImage m_last;
    int m_presented = 0;
};

}  // namespace edftest
