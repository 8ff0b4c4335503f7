#pragma once
// The undo commands of the measurement manager. Each remembers the old
// value when it is made and calls the manager's primitives to undo or redo;
// none merges with another. A command holds its shapes: a shape that is in
// no list and held by no command any more is freed with the last command
// that held it.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUndoCommand>
#include <utility>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class ZxMeasureManager;
class ZxShape;

class ZxCommand : public QUndoCommand {
  public:
    ZxCommand(ZxMeasureManager* manager, ZxShape* shape, QUndoCommand* parent = nullptr);
    ZxCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes, QUndoCommand* parent = nullptr);
    ~ZxCommand() override;
    ZxCommand(const ZxCommand&) = delete;
    ZxCommand& operator=(const ZxCommand&) = delete;

    ZxShape* shape() const { return m_shape; }

  protected:
    ZxMeasureManager* m_manager;
    ZxShape* m_shape = nullptr;
    QList<ZxShape*> m_shapeList;
};

class AddShapeCommand : public ZxCommand {
  public:
    AddShapeCommand(ZxMeasureManager* manager, ZxShape* shape);
    void undo() override;
    void redo() override;
};

class RemoveShapeCommand : public ZxCommand {
  public:
    RemoveShapeCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes, QList<int> indexes);
    void undo() override;
    void redo() override;

  private:
    QList<int> m_indexes;
};

class AddAllShapesCommand : public ZxCommand {
  public:
    AddAllShapesCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes);
    void undo() override;
    void redo() override;
};

class RemoveAllShapesCommand : public ZxCommand {
  public:
    RemoveAllShapesCommand(ZxMeasureManager* manager, QList<ZxShape*> shapes);
    void undo() override;
    void redo() override;
};

// One value of one shape: the old value is read when the command is made,
// `apply` sets a value through the manager's primitive.
template <typename Value>
class SetValueCommand : public ZxCommand {
  public:
    SetValueCommand(ZxMeasureManager* manager, ZxShape* shape, Value oldValue, Value newValue)
        : ZxCommand(manager, shape), m_old(std::move(oldValue)), m_new(std::move(newValue)) {}
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }

  protected:
    virtual void apply(const Value& value) = 0;

  private:
    Value m_old;
    Value m_new;
};

class SetVisibleCommand : public SetValueCommand<bool> {
  public:
    SetVisibleCommand(ZxMeasureManager* manager, ZxShape* shape, bool visible);

  protected:
    void apply(const bool& value) override;
};
class SetLockCommand : public SetValueCommand<bool> {
  public:
    SetLockCommand(ZxMeasureManager* manager, ZxShape* shape, bool lock);

  protected:
    void apply(const bool& value) override;
};
class SetNameCommand : public SetValueCommand<QString> {
  public:
    SetNameCommand(ZxMeasureManager* manager, ZxShape* shape, const QString& name);

  protected:
    void apply(const QString& value) override;
};
class SetColorCommand : public SetValueCommand<QColor> {
  public:
    SetColorCommand(ZxMeasureManager* manager, ZxShape* shape, const QColor& color);

  protected:
    void apply(const QColor& value) override;
};
class SetWidthCommand : public SetValueCommand<int> {
  public:
    SetWidthCommand(ZxMeasureManager* manager, ZxShape* shape, int width);

  protected:
    void apply(const int& value) override;
};
class SetStyleCommand : public SetValueCommand<ePenStyle> {
  public:
    SetStyleCommand(ZxMeasureManager* manager, ZxShape* shape, ePenStyle style);

  protected:
    void apply(const ePenStyle& value) override;
};
class SetTextCommand : public SetValueCommand<QString> {
  public:
    SetTextCommand(ZxMeasureManager* manager, ZxShape* shape, const QString& text);

  protected:
    void apply(const QString& value) override;
};
// The old points are the shape's backed-up points.
class SetPtsCommand : public SetValueCommand<QList<QPointF>> {
  public:
    SetPtsCommand(ZxMeasureManager* manager, ZxShape* shape, const QList<QPointF>& pts);

  protected:
    void apply(const QList<QPointF>& value) override;
};
// The old offset is the one the manager noted when the label drag began.
class SetLabelDiffCommand : public SetValueCommand<QPointF> {
  public:
    SetLabelDiffCommand(ZxMeasureManager* manager, ZxShape* shape, const QPointF& diff);

  protected:
    void apply(const QPointF& value) override;
};
// The label items a shape shows, so that a row edit is undone whole.
class SetShowLabelCommand : public SetValueCommand<tagShapeLabel> {
  public:
    SetShowLabelCommand(ZxMeasureManager* manager, ZxShape* shape, tagShapeLabel shown);

  protected:
    void apply(const tagShapeLabel& value) override;
};
