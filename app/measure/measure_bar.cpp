#include "measure/measure_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

namespace {

struct ToolSpec {
    const char* icon;
    const char* textId;
    eActType act;
};

constexpr ToolSpec kTools[] = {
    {":/images/select.svg", "ids_toolbarselect", 0}, {":/images/line.svg", "ids_line", 5},
    {":/images/rect.svg", "ids_rect", 14},           {":/images/circle.svg", "ids_circle", 16},
    {":/images/text.svg", "ids_text", 23},
};

QAction* makeAction(QObject* parent, const QString& icon, const QString& text) {
    auto* action = new QAction(QIcon(icon), text, parent);
    action->setToolTip(text);
    return action;
}

}  // namespace

ZxMeasureBar::ZxMeasureBar(QWidget* parent)
    : QToolBar(parent),
      m_tools(new QActionGroup(this)),
      m_magnifyBox(new QComboBox),
      m_unitBox(new QComboBox) {
    setIconSize(QSize(TOOLBARSIZE, TOOLBARSIZE));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    m_tools->setExclusive(true);
    for (const ToolSpec& tool : kTools) addTool(QLatin1String(tool.icon), tool.textId, tool.act);
    m_selectAct = m_tools->actions().first();
    m_selectAct->setChecked(true);
    addSeparator();

    m_scaleBarAct =
        makeAction(this, QStringLiteral(":/images/scalebar.svg"), g_ml->value("ids_scalebar"));
    connect(m_scaleBarAct, &QAction::triggered, this, &ZxMeasureBar::scaleBarClicked);
    addAction(m_scaleBarAct);
    m_calibrateAct =
        makeAction(this, QStringLiteral(":/images/calibrate.svg"), g_ml->value("ids_calibrate"));
    connect(m_calibrateAct, &QAction::triggered, this, &ZxMeasureBar::calibrationClicked);
    addAction(m_calibrateAct);

    m_magnifyBox->setToolTip(g_ml->value("ids_beilv"));
    m_magnifyBox->addItem(g_ml->value("ids_none"));
    connect(m_magnifyBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxMeasureBar::curMagnifyChanged);
    addWidget(m_magnifyBox);
    m_unitBox->setToolTip(g_ml->value("ids_unit"));
    m_unitBox->addItems({QStringLiteral("px"), QStringLiteral("nm"), g_ml->value("ids_abbrum"),
                         QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m"),
                         QStringLiteral("inch")});
    connect(m_unitBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZxMeasureBar::curUnitChanged);
    addWidget(m_unitBox);
    addSeparator();

    m_layerAct = makeAction(this, QStringLiteral(":/images/layer.svg"), g_ml->value("ids_layer0"));
    m_layerAct->setCheckable(true);
    connect(m_layerAct, &QAction::toggled, this, &ZxMeasureBar::saveWithLayer);
    addAction(m_layerAct);
    m_deleteAllAct = makeAction(this, QStringLiteral(":/images/deleteall.svg"),
                                g_ml->value("ids_deleteallitem"));
    connect(m_deleteAllAct, &QAction::triggered, this, &ZxMeasureBar::deleteAllClicked);
    addAction(m_deleteAllAct);
    m_exportAct =
        makeAction(this, QStringLiteral(":/images/export.svg"), g_ml->value("ids_exportcsv"));
    connect(m_exportAct, &QAction::triggered, this, &ZxMeasureBar::exportClicked);
    addAction(m_exportAct);
    setEnable(false);
}

QAction* ZxMeasureBar::addTool(const QString& icon, const char* textId, eActType act) {
    QAction* action = makeAction(this, icon, g_ml->value(textId));
    action->setCheckable(true);
    m_tools->addAction(action);
    connect(action, &QAction::triggered, this, [this, act] { emit clicked(act); });
    addAction(action);
    return action;
}

void ZxMeasureBar::addCalibrations(const QList<Calibration>& calibrations) {
    const QSignalBlocker blocker(m_magnifyBox);
    const int index = m_magnifyBox->currentIndex();
    while (m_magnifyBox->count() > 1) m_magnifyBox->removeItem(1);
    for (const Calibration& calibration : calibrations)
        m_magnifyBox->addItem(calibration.magnification);
    m_magnifyBox->setCurrentIndex(index < m_magnifyBox->count() ? index : 0);
}

void ZxMeasureBar::setWithLayer(const bool& on) {
    const QSignalBlocker blocker(m_layerAct);
    m_layerAct->setChecked(on);
}

void ZxMeasureBar::setMagnifyIndex(const int& index) {
    if (index >= 0 && index < m_magnifyBox->count()) m_magnifyBox->setCurrentIndex(index);
}

void ZxMeasureBar::setUnitIndex(const int& index) {
    if (index >= 0 && index < m_unitBox->count()) m_unitBox->setCurrentIndex(index);
}

int ZxMeasureBar::magnifyIndex() const {
    return m_magnifyBox->currentIndex();
}
int ZxMeasureBar::unitIndex() const {
    return m_unitBox->currentIndex();
}

void ZxMeasureBar::enableBtn(bool on) {
    for (QAction* action : m_tools->actions()) action->setEnabled(on);
    m_scaleBarAct->setEnabled(on);
    m_calibrateAct->setEnabled(on);
    m_magnifyBox->setEnabled(on);
    m_unitBox->setEnabled(on);
}

void ZxMeasureBar::setEnable(bool on) {
    m_layerAct->setEnabled(on);
    m_deleteAllAct->setEnabled(on);
    m_exportAct->setEnabled(on);
}

void ZxMeasureBar::setSelectMode() {
    const QSignalBlocker blocker(m_selectAct);
    m_selectAct->setChecked(true);
}

bool ZxMeasureBar::toolsEnabled() const {
    return m_selectAct->isEnabled();
}

bool ZxMeasureBar::listActionsEnabled() const {
    return m_exportAct->isEnabled();
}

bool ZxMeasureBar::selectToolChecked() const {
    return m_selectAct->isChecked();
}
