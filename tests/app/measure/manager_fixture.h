#pragma once
// Ground of the manager, table and dialog tests: the fake environment in a
// 1000 x 800 image, a manager whose messages are recorded in order, shapes
// placed by their points through the undo stack, mouse events at image
// points, and a dialog runner that answers in place.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QUndoStack>
#include <functional>
#include <utility>
#include <vector>

#include "measure/dialog_runner.h"
#include "measure/measure_manager.h"
#include "measure/multi_keys.h"
#include "measure/shapes/shape.h"
#include "measure/shapes/shape_factory.h"
#include "tests/app/measure/fake_measure_env.h"

namespace measuretest {

// One message of the manager: code and first value.
using Msg = std::pair<int, int>;

// While it lives, every measurement dialog is answered by `answer`.
class AnsweredDialogs {
  public:
    explicit AnsweredDialogs(std::function<int(QDialog&)> answer)
        : m_before(setMeasureDialogRunner([this, answer](QDialog& d) {
              ++m_count;
              return answer(d);
          })) {}
    ~AnsweredDialogs() { setMeasureDialogRunner(m_before); }
    AnsweredDialogs(const AnsweredDialogs&) = delete;
    AnsweredDialogs& operator=(const AnsweredDialogs&) = delete;
    int count() const { return m_count; }

  private:
    DialogRunner m_before;
    int m_count = 0;
};

class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZxShape::m_fW = 1000;
        ZxShape::m_fH = 800;
        ZxShape::m_offset = QPointF(0, 0);
        g_iMulti = 0;
        QObject::connect(&manager, &ZxMeasureManager::postMeasureMsg,
                         [this](eMMsg msg, int v1, int) {
                             if (msg != MsgCursor) messages.push_back({msg, v1});
                         });
    }
    void TearDown() override { g_iMulti = 0; }

    // A shape of the type with the points set one by one, added as drawing
    // adds it (one undo step), messages cleared.
    ZxShape* add(eShapeType type, const QList<QPointF>& pts) {
        std::unique_ptr<ZxShape> shape = ZxShapeFactory::createShape(type);
        for (int i = 0; i < pts.size(); ++i) shape->setPt(i, pts[i]);
        ZxShape* s = shape.release();
        manager.addShape(s);
        messages.clear();
        return s;
    }
    ZxShape* rect(double x, double y, double w = 40, double h = 30) {
        return add(Rect, {{x, y}, {x + w, y + h}});
    }

    void press(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonPress, p, button, button, Qt::NoModifier);
        manager.mousePress(&e, p);
    }
    void moveTo(const QPointF& p) { manager.mouseMove(p); }
    void release(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseButtonRelease, p, button, Qt::NoButton, Qt::NoModifier);
        manager.mouseRelease(&e, p);
    }
    bool doubleClick(const QPointF& p) {
        QMouseEvent e(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        return manager.mouseDoubleClick(&e, p);
    }
    // Press, move and release: one drag in the select tool.
    void drag(const QPointF& from, const QPointF& to) {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }

    QList<int> selectedRows() const {
        QList<int> rows;
        for (int i = 0; i < manager.m_shapes.size(); ++i)
            if (manager.m_shapes[i]->m_focus) rows << i;
        return rows;
    }
    QStringList names() const {
        QStringList list;
        for (const ZxShape* s : manager.m_shapes) list << s->m_name;
        return list;
    }
    // Undo steps done so far (the stack's index).
    int steps() const { return manager.undoStack()->index(); }

    FakeMeasureEnv env;
    ZxMeasureManager manager;
    std::vector<Msg> messages;
};

}  // namespace measuretest
