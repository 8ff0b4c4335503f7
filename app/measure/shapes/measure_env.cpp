/*
 * Keeps the one environment that measureEnv() hands out, falling back to a plain built-in one
 * while none is installed. Installing replaces a single global pointer, and ScopedViewScale uses
 * the same pointer to put itself in force for its lifetime.
 */
#include "measure/shapes/measure_env.h"

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/shapes/measure_vocabulary.h"

namespace {

// Uncalibrated, without a view; texts from the translation table when one
// is loaded.
class PlainMeasureEnv : public MeasureEnv {
  public:
    double getResolution() const override { return 0; }
    eUnit getUnit() const override { return UnitPx; }
    tagShapeProperty shapeProperty(int type) const override { return unstoredShapeProperty(type); }
    std::optional<double> viewScale() const override { return std::nullopt; }
    QString measureText(const char* id) const override {
        return g_ml ? g_ml->value(id) : QString();
    }
    unsigned showMeasureMessage(const QString& text, unsigned buttons,
                                unsigned defaultButton) override {
        ZxMessageBox box(nullptr, text, buttons, defaultButton);
        return box.display();
    }
};

PlainMeasureEnv& plainEnv() {
    // Built on first use, so it is ready however early measureEnv() is called.
    static PlainMeasureEnv env;
    return env;
}

// Not owned: nothing here deletes it, so an environment must be cleared before it is destroyed.
MeasureEnv* g_installedEnv = nullptr;

}  // namespace

MeasureEnv& measureEnv() {
    return g_installedEnv ? *g_installedEnv : plainEnv();
}

void setMeasureEnv(MeasureEnv* env) {
    g_installedEnv = env;
}

void clearMeasureEnv(const MeasureEnv* env) {
    // Compares first, so an environment that was already replaced cannot remove its successor.
    if (g_installedEnv == env) g_installedEnv = nullptr;
}

MeasureEnv* exchangeMeasureEnv(MeasureEnv* env) {
    MeasureEnv* previous = g_installedEnv;
    g_installedEnv = env;
    return previous;
}

// The outer environment has to be read before the exchange, or measureEnv() would return this
// object itself. m_previous may be null, whereas m_outer is then the plain environment.
ScopedViewScale::ScopedViewScale(double scale)
    : m_outer(measureEnv()), m_previous(exchangeMeasureEnv(this)), m_scale(scale) {}

ScopedViewScale::~ScopedViewScale() {
    // Only when still in force: an environment installed meanwhile stays.
    if (g_installedEnv == this) g_installedEnv = m_previous;
}

QColor crossHairColor() {
    return QColor(QLatin1String("cyan"));
}

tagShapeProperty unstoredShapeProperty(int type) {
    tagShapeProperty pen;
    pen.type = type;
    pen.color = (type == CrossHLine || type == CrossVLine)
                    ? crossHairColor()
                    : getDefColor(static_cast<eShapeType>(type));
    return pen;
}
