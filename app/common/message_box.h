#pragma once
// The program's one modal question and message box. Its buttons are chosen
// by flags, and its answer is the flag of the button pressed.
#include <QDialog>
#include <QPushButton>
#include <QString>

class QHBoxLayout;

// Button flags, also the answers of a box.
enum eMessageButton : unsigned {
    MsgNo = 1,
    MsgYes = 2,
    MsgNoToAll = 4,
    MsgYesToAll = 8,
    MsgContinue = 16,
    MsgChooseAgain = 32,
    MsgCancel = 64,  // also the answer of a box closed without a button
    MsgOk = 128,
};

class ZxMessageButton : public QPushButton {
    Q_OBJECT
  public:
    ZxMessageButton(unsigned flag, const QString& text, QWidget* parent = nullptr);
    unsigned flag() const { return m_flag; }

  private:
    unsigned m_flag;
};

class ZxMessageBox : public QDialog {
    Q_OBJECT
  public:
    ZxMessageBox(QWidget* parent, QString text, unsigned buttons, unsigned defaultButton);

    // Runs the box modally: the flag of the pressed button, or 64.
    unsigned display();

    void initHandleBtns(const unsigned& buttons);
    void addHandleBtns(unsigned flag, QString text);

  private slots:
    void messageBtnClicked();

  private:
    unsigned m_result = MsgCancel;
    unsigned m_defaultButton;
    QHBoxLayout* m_buttonRow;
};
