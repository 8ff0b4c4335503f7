#pragma once
// The small modal dialog in which the user types an exact exposure time:
// one box per unit down from the maximum's leading unit, the accepted range
// above them. OK keeps the dialog open with a message while the typed time
// lies outside the range; on Accepted the caller reads curTime.
#include <QDialog>
#include <QString>
#include <array>

class QAbstractSpinBox;
class QDoubleSpinBox;
class QGridLayout;
class QSpinBox;

class ZxExpTimeEditDialog : public QDialog {
    Q_OBJECT
  public:
    // Times in microseconds, or milliseconds when inMilliseconds is set.
    ZxExpTimeEditDialog(qint64 curTime, qint64 min, qint64 max, bool inMilliseconds,
                        QWidget* parent = nullptr);

    // The text of a time in the range line.
    QString getExactTime(unsigned time) const;

    // The given time, replaced by the typed one when OK is pressed.
    qint64 curTime;

    QSpinBox* hoursBox() const { return m_hours; }
    QSpinBox* minutesBox() const { return m_minutes; }
    QSpinBox* secondsBox() const { return m_seconds; }
    QDoubleSpinBox* millisecondsBox() const { return m_milliseconds; }
    const QString& minimumText() const { return m_minText; }
    const QString& maximumText() const { return m_maxText; }

  public slots:
    void onAccepted();

  private:
    enum Unit { Hours, Minutes, Seconds, Milliseconds, UnitCount };

    unsigned long long toMicroseconds(qint64 time) const;
    QString exactText(qint64 time) const;
    void makeBoxes();
    void fillBoxes(qint64 time);
    QGridLayout* placeBoxes();
    void arrange(QGridLayout* boxes);

    QString m_minText;
    QString m_maxText;
    qint64 m_min;
    qint64 m_max;
    bool m_inMilliseconds;
    QSpinBox* m_hours = nullptr;
    QSpinBox* m_minutes = nullptr;
    QSpinBox* m_seconds = nullptr;
    QDoubleSpinBox* m_milliseconds = nullptr;
    std::array<QAbstractSpinBox*, UnitCount> m_boxes{};
};
