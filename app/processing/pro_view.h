#pragma once
// The base of the processing views (live stitching and extended depth of
// field): it remembers whether its result has been saved and stops its
// engine before it closes.
#include "views/view.h"

class ZxProView : public ZxView {
    Q_OBJECT
  public:
    explicit ZxProView(QWidget* parent = nullptr);

    eViewType type() const override { return ViewProcess; }
    void present(void* data, int w, int h) override;
    bool saveEnabled() const override { return !m_saved; }
    void closeView(bool save) override;

    bool saved() const { return m_saved; }

  protected:
    bool m_saved = false;
};
