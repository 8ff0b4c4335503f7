#pragma once
// The buttons of one camera setting whose choices are codes (mains
// frequency, sub-sampling, bit depth, conversion gain). The code of a button
// is given where it is made, never taken from its place in the layout, so a
// layout order unlike the code order cannot mix them up.
#include <QString>
#include <QVector>
#include <functional>

class QAbstractButton;
class QObject;
class QVBoxLayout;

class CodedButtons {
  public:
    struct Choice {
        int code;
        QString text;
    };

    void add(int code, QAbstractButton* button);
    // One radio button per choice, top to bottom, in a new vertical layout;
    // each click goes to `clicked` (kept for `context`'s life) with the
    // button's new state.
    QVBoxLayout* addRadios(const QVector<Choice>& choices, QObject* context,
                           const std::function<void(bool)>& clicked);

    // The code of the checked button; -1 when none is checked.
    int checkedCode() const;
    // The button of a code; null for a code not in the list.
    QAbstractButton* button(int code) const;
    // The code's button takes `checked`, every other one the opposite;
    // false (and nothing changes) for a code not in the list. Buttons are
    // set with setChecked, so nothing listening to `clicked` hears it.
    bool check(int code, bool checked);

  private:
    struct Entry {
        int code;
        QAbstractButton* button;
    };
    QVector<Entry> m_entries;
};
