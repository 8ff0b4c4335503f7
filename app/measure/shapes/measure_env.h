#pragma once
// What the measurement code needs of the program around it: the resolution
// and unit that measures are shown in now, the default pen of a shape type,
// the current view's zoom, the translated texts and a modal message. The
// main window answers these while it lives; before and after it a plain
// environment does (uncalibrated, no view, the translation table if any).
// Tests install an environment of their own.
#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>

#include "measure/shapes/measure_types.h"

class QWidget;

class MeasureEnv {
  public:
    virtual ~MeasureEnv() = default;

    // Pixels per metre that measures use now; 0 or less means uncalibrated.
    virtual double getResolution() const = 0;
    // The unit measures are shown in; pixels when uncalibrated.
    virtual eUnit getUnit() const = 0;
    // The pen a new shape of this type starts with (any type, also the
    // cross-hairs, which have no stored pen).
    virtual tagShapeProperty shapeProperty(int type) const = 0;
    // Screen pixels per image pixel of the current view; none without a view.
    virtual std::optional<double> viewScale() const = 0;
    // The translated text of a text id, or an empty text.
    virtual QString measureText(const char* id) const = 0;
    // A modal message with the message box's button flags; the flag of the
    // button pressed.
    virtual unsigned showMeasureMessage(const QString& text, unsigned buttons,
                                        unsigned defaultButton) = 0;
    // The window the measurement dialogs are parented to; none by default.
    virtual QWidget* dialogParent() const { return nullptr; }
    // The width, in image pixels, of the part of the image the current view
    // shows, and the image point at its middle; none without a view.
    virtual std::optional<double> visibleImageWidth() const { return std::nullopt; }
    virtual std::optional<QPointF> visibleImageCentre() const { return std::nullopt; }
};

// The environment in force: the one installed last, else the plain one.
MeasureEnv& measureEnv();
// Installs an environment (null goes back to the plain one). The caller
// keeps it alive while installed and removes it before it goes.
void setMeasureEnv(MeasureEnv* env);
// Removes `env` when it is the one installed; nothing otherwise.
void clearMeasureEnv(const MeasureEnv* env);
// Installs an environment and returns the one installed before it (null
// for the plain one).
MeasureEnv* exchangeMeasureEnv(MeasureEnv* env);

// While it lives, the environment in force answers as before but with a
// view zoom of its own: shapes painted into an image paint as at that zoom
// whatever the view shows. Not copyable; lives on the stack.
class ScopedViewScale : public MeasureEnv {
  public:
    explicit ScopedViewScale(double scale);
    ~ScopedViewScale() override;
    ScopedViewScale(const ScopedViewScale&) = delete;
    ScopedViewScale& operator=(const ScopedViewScale&) = delete;

    double getResolution() const override { return m_outer.getResolution(); }
    eUnit getUnit() const override { return m_outer.getUnit(); }
    tagShapeProperty shapeProperty(int type) const override { return m_outer.shapeProperty(type); }
    std::optional<double> viewScale() const override { return m_scale; }
    QString measureText(const char* id) const override { return m_outer.measureText(id); }
    unsigned showMeasureMessage(const QString& text, unsigned buttons,
                                unsigned defaultButton) override {
        return m_outer.showMeasureMessage(text, buttons, defaultButton);
    }
    QWidget* dialogParent() const override { return m_outer.dialogParent(); }
    std::optional<double> visibleImageWidth() const override { return m_outer.visibleImageWidth(); }
    std::optional<QPointF> visibleImageCentre() const override {
        return m_outer.visibleImageCentre();
    }

  private:
    MeasureEnv& m_outer;
    MeasureEnv* m_previous;
    double m_scale;
};

// The colour the cross-hair lines start with: they have no stored pen.
QColor crossHairColor();
// The pen of a shape type when no pen is stored for it: its default colour
// (the cross-hair colour for the cross-hairs), width 0, solid.
tagShapeProperty unstoredShapeProperty(int type);
