#pragma once
// A clickable line of the camera list. It knows its entry's kind and its
// position in the list; a left press on a camera line reports the position,
// and hovering underlines it. The no-device line (kind 0) stays inert.
#include <QLabel>

class ZxLabel : public QLabel {
    Q_OBJECT
  public:
    ZxLabel(const QString& text, int type, int position, QWidget* parent = nullptr);

    int type() const { return m_type; }
    int position() const { return m_position; }

  signals:
    void onCamClicked(int position);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int m_type;
    int m_position;
};
