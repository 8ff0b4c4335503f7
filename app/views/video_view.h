#pragma once
// The live view: the camera's frames on a live present widget with the
// white-balance and exposure rectangles. It saves nothing itself (live
// frames are saved by the camera); closing it closes the camera.
#include <QRect>

#include "views/aux_rect_types.h"
#include "views/present_view.h"

class ZxVideoView : public ZxPresentView {
    Q_OBJECT
  public:
    explicit ZxVideoView(QWidget* parent = nullptr);

    eViewType type() const override { return ViewVideo; }
    bool quickSaveEnabled() const override { return true; }
    // A raw frame: 24-bit rows padded to four bytes, dropped when its size
    // is not the canvas size.
    void present(void* data, int w, int h) override;
    // Announces close(0); the control panel closes the camera.
    void closeView(bool save) override;

    void present(const QImage& image);
    void setAuxRect(eAuxRectType type, const QRect& rect);
    void hideAuxRect(eAuxRectType type, const bool& hide);

  signals:
    void auxRectChanged(QRect rect, eAuxRectType type);
    void auxRectChangedFini(QRect rect, eAuxRectType type);
};
