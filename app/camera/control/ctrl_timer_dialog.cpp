/*
 * Counts seconds down in a small fixed-size dialog. startTimer sets the count and starts the
 * timer, and each tick goes to onTimeout, which lowers the count until the dialog accepts itself.
 */
#include "camera/control/ctrl_timer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "common/build_constants.h"
#include "common/map_loader.h"

ZxTimerDialog::ZxTimerDialog(QWidget* parent)
    : QDialog(parent), m_countLabel(new QLabel), m_timer(new QTimer(this)) {
    setWindowTitle(g_ml->value("IDD_WAIT.t"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    auto* text = new QLabel(g_ml->value("IDD_WAIT.p") + QStringLiteral(":"));
    m_countLabel->setFixedSize(DpiScale(120), DpiScale(40));
    m_countLabel->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_countLabel);
    // Comes after the layout is filled, since the size hint depends on its contents.
    setFixedSize(sizeHint());
    connect(m_timer, &QTimer::timeout, this, &ZxTimerDialog::onTimeout);
}

QString ZxTimerDialog::countText() const {
    return m_countLabel->text();
}

// With 3 the label shows 3 at once and the third tick accepts. A second call starts the count
// afresh.
void ZxTimerDialog::startTimer(const int& seconds) {
    m_count = seconds;
    m_countLabel->setText(QString::number(m_count));
    m_timer->start(1000);
}

void ZxTimerDialog::onTimeout() {
    --m_count;
    m_countLabel->setText(QString::number(m_count));
    if (m_count <= 0) {
        // Without the stop, ticks would go on after the dialog has closed.
        m_timer->stop();
        accept();
    }
}
