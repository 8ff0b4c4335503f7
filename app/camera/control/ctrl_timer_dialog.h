#pragma once
// The countdown a camera asks for: the seconds left, one tick a second,
// accepted when the count reaches 0.
#include <QDialog>

class QLabel;
class QTimer;

class ZxTimerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ZxTimerDialog(QWidget* parent = nullptr);
    void startTimer(const int& seconds);
    int count() const { return m_count; }
    QString countText() const;

  public slots:
    void onTimeout();

  private:
    int m_count = 0;
    QLabel* m_countLabel;
    QTimer* m_timer;
};
