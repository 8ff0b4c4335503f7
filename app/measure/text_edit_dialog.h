#pragma once
// The small dialog for a multi-line text: the text cell's editor and the
// text of a new text box. An empty text never counts as accepted.
#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

class TextEditDialog : public QDialog {
    Q_OBJECT
  public:
    TextEditDialog(QString text, QWidget* parent);
    QString getTextString() const;
    void setTextString(const QString& text);
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

  private slots:
    void onAccept();

  private:
    QTextEdit* m_textEdit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
