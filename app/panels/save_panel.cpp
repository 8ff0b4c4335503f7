#include "panels/save_panel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "shell/build_constants.h"
#include "shell/map_loader.h"

ZxSavePanel::ZxSavePanel(bool showChoice, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_image = makeHalf("ids_quicksave", true);
    m_video = makeHalf("ids_record", showChoice);
    layout->addStretch();
}

ZxSavePanel::Half ZxSavePanel::makeHalf(const char* titleId, bool visible) {
    auto* group = new QGroupBox(g_ml->value(titleId), this);
    auto* form = new QFormLayout(group);
    Half half{new QLineEdit, new QSpinBox, new QLineEdit, new QSpinBox, new QSpinBox};
    half.subPath->setRange(0, 2);
    half.rules->setRange(0, 4);
    half.type->setRange(0, 3);
    form->addRow(g_ml->value("IDD_AUTO.base"), half.path);
    form->addRow(g_ml->value("IDD_AUTO.sub"), half.subPath);
    form->addRow(g_ml->value("IDD_AUTO.pre"), half.prefix);
    form->addRow(g_ml->value("IDD_AUTO.for"), half.rules);
    form->addRow(g_ml->value("ids_ftype"), half.type);
    static_cast<QVBoxLayout*>(layout())->addWidget(group);
    group->setVisible(visible);
    return half;
}

void ZxSavePanel::setParams(SSParam params) {
    // The boxes widen to any stored value: nothing checks the range on read.
    const auto show = [](QSpinBox* box, int value) {
        box->setMaximum(qMax(box->maximum(), value));
        box->setMinimum(qMin(box->minimum(), value));
        box->setValue(value);
    };
    m_image.path->setText(params.imagePath);
    show(m_image.subPath, params.imageSubPath);
    m_image.prefix->setText(params.imagePrefix);
    show(m_image.rules, params.imageRules);
    show(m_image.type, params.imageType);
    m_video.path->setText(params.videoPath);
    show(m_video.subPath, params.videoSubPath);
    m_video.prefix->setText(params.videoPrefix);
    show(m_video.rules, params.videoRules);
    show(m_video.type, params.videoType);
}

SSParam ZxSavePanel::getParams() const {
    SSParam params;
    params.imagePath = m_image.path->text();
    params.imageSubPath = m_image.subPath->value();
    params.imagePrefix = m_image.prefix->text();
    params.imageRules = m_image.rules->value();
    params.imageType = m_image.type->value();
    params.videoPath = m_video.path->text();
    params.videoSubPath = m_video.subPath->value();
    params.videoPrefix = m_video.prefix->text();
    params.videoRules = m_video.rules->value();
    params.videoType = m_video.type->value();
    return params;
}
