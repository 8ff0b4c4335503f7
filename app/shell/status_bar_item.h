#pragma once
// One information item of the status bar; hidden while its text is empty.
#include <QLabel>

class ZxStatusBarItem : public QLabel {
    Q_OBJECT
  public:
    explicit ZxStatusBarItem(QString text, QWidget* parent = nullptr);

  public slots:
    void setContent(const QString& text);

  signals:
    void itemDoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
