#pragma once
// The language page of the settings dialog: one radio button per language.
#include <QList>
#include <QWidget>

class QRadioButton;

class ZxLangPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxLangPanel(QWidget* parent = nullptr);

    // Checks the button of `code`; an unknown code changes no button.
    void setLanguage(const QString& code);
    // The code of the checked button, or empty when none is checked.
    QString getLanguage() const;

  private:
    QList<QRadioButton*> m_langButtons;
};
