#pragma once
// Helpers of the view and view-tab tests: modal dialogs answered by a script
// (one answer per dialog, in order), the file dialog's answers, the image
// documents of tests/data/app/documents and pictures compared pixel by pixel.
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "tests/app/support/app_test_support.h"

namespace viewtest {

using Answer = apptest::ModalResponder::Answer;

// Answers the dialogs in order; a dialog beyond the script is rejected.
class ScriptedDialogs {
  public:
    explicit ScriptedDialogs(QList<Answer> answers)
        : m_answers(std::make_shared<QList<Answer>>(std::move(answers))),
          m_kinds(std::make_shared<QStringList>()) {
        auto script = m_answers;
        auto kinds = m_kinds;
        m_responder = std::make_unique<apptest::ModalResponder>([script, kinds](QWidget* dialog) {
            *kinds << QString::fromLatin1(dialog->metaObject()->className());
            if (script->isEmpty()) {
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            const Answer answer = script->takeFirst();
            answer(dialog);
        });
    }
    int answered() const { return m_responder->answered(); }
    // The message boxes' texts and buttons, in order.
    const QStringList& texts() const { return m_responder->texts(); }
    const QList<QList<unsigned>>& buttons() const { return m_responder->buttons(); }
    // The class names of the dialogs answered, in order.
    const QStringList& kinds() const { return *m_kinds; }

  private:
    std::shared_ptr<QList<Answer>> m_answers;
    std::shared_ptr<QStringList> m_kinds;
    std::unique_ptr<apptest::ModalResponder> m_responder;
};

// A file dialog answered with this path; `filter` also chooses a name filter.
inline Answer chooseFile(const QString& path, const QString& filter = QString()) {
    return [path, filter](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        if (!filter.isEmpty()) files->selectNameFilter(filter);
        files->selectFile(path);
        // Later: accepting may ask whether to replace the file, a question
        // the next answer of the script takes.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

// The file dialog's question whether to replace a file, answered yes.
inline Answer confirmReplace() {
    return [](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
        else
            static_cast<QDialog*>(dialog)->reject();
    };
}

// A dialog that is cancelled.
inline Answer cancelDialog() {
    return [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
}

inline QString documentPath(const char* name) {
    return QStringLiteral(VANDREL_SOURCE_DIR "/tests/data/app/documents/") + QLatin1String(name);
}

// The largest difference of any channel between two images of one size; 256
// when the sizes differ.
inline int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) largest = std::max(largest, std::abs(p[i] - q[i]));
    }
    return largest;
}

}  // namespace viewtest
