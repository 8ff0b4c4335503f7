#pragma once
// The drawing surface of the depth-of-field view: a present widget (not
// live) that shows the fused result and carries the live inset in one of
// its corners. While the inset is dragged, the corner it would move to is
// shaded.
#include <QRect>
#include <memory>

#include "views/present_widget.h"

class QHBoxLayout;
class ZxAdditionWidget;

class ZxEdfWidget : public ZxPresentWidget {
    Q_OBJECT
  public:
    ZxEdfWidget(QWidget* parent, ePOS pos);
    ~ZxEdfWidget() override;

    // Puts the inset into corner 1, 3 or 8; any other value is bottom-left.
    void setAdditionPos(const ePOS& pos);
    // A live frame for the inset, which takes the frame's aspect at its width.
    void presentAddtionWidget(void* data, int w, int h);
    // The inset shows only while processing; the undo history ends either way.
    void setProcessing(const bool& processing);

    ZxAdditionWidget* inset() const { return m_inset.get(); }
    const QRect& dropRect() const { return m_dropRect; }

  public slots:
    void onAdditionRegionWillChange(QRect rect);
    void onAdditionRegionDidChange(ePOS position);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QHBoxLayout* m_insetLayout;
    QRect m_dropRect;
    std::unique_ptr<ZxAdditionWidget> m_inset;
};
