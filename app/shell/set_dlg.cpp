/*
 * Builds the options dialog: a column of exclusive buttons on the left chooses one of five panels
 * on the right. The panels sit in a tab widget whose own tab bar is hidden, and a button's id is
 * the index of its page. Four of them are filled from the main window during construction, and
 * setParams can refill the save panel later.
 */
#include "shell/set_dlg.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/build_constants.h"
#include "common/dialog_buttons.h"
#include "common/map_loader.h"
#include "measure/calib_manager_panel.h"
#include "measure/option_panel.h"
#include "measure/shape_set_panel.h"
#include "panels/capture/save_panel.h"
#include "shell/lang_panel.h"
#include "shell/main_window.h"

namespace {

// The order is that of the addTab calls in the constructor, since the index here becomes the
// button id and then the page index. A new page needs an entry in both places and a higher loop
// bound.
constexpr const char* kPageTextIds[] = {"ids_save", "ids_misclang", "ids_measurelist", "ids_object",
                                        "ids_beilv"};

QFrame* makeFrame() {
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    return frame;
}

}  // namespace

ZxSetDlg::ZxSetDlg(QWidget* parent)
    : QDialog(parent),
      m_pageButtons(new QButtonGroup(this)),
      m_pages(new QTabWidget),
      m_savePanel(new ZxSavePanel(true)),
      m_langPanel(new ZxLangPanel),
      m_optionPanel(new ZxOptionPanel),
      m_shapeSetPanel(new ZxShapeSetPanel),
      m_calibPanel(new ZxCalibManagerPanel) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(g_ml->value("ids_option"));
    setStyleSheet(QStringLiteral(";"));

    QFrame* buttonFrame = makeFrame();
    auto* buttonColumn = new QVBoxLayout(buttonFrame);
    buttonColumn->setSpacing(2);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    m_pageButtons->setExclusive(true);
    for (int id = 0; id < 5; ++id) {
        auto* button = new QPushButton(g_ml->value(kPageTextIds[id]));
        button->setCheckable(true);
        m_pageButtons->addButton(button, id);
        buttonColumn->addWidget(button);
    }
    // Matches the page shown at first, as a QTabWidget makes the first added tab current.
    // idClicked is not emitted by setChecked, so this switches no page.
    m_pageButtons->button(0)->setChecked(true);
    buttonColumn->addStretch();
    connect(m_pageButtons, &QButtonGroup::idClicked, this, &ZxSetDlg::onButtonClicked);

    QFrame* pageFrame = makeFrame();
    auto* pageLayout = new QVBoxLayout(pageFrame);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_pages);
    m_pages->tabBar()->hide();

    // Without a main window the panels keep the state they were constructed with.
    if (const MainWindow* window = theMainWindow()) {
        m_savePanel->setParams(window->saveParam());
        m_langPanel->setLanguage(window->language());
        m_optionPanel->setStates(window->measureStates());
        m_calibPanel->setCalibrations(window->calibrations());
    }
    // The panels were created without a parent; adding them as tabs gives them one, which then
    // deletes them.
    m_pages->addTab(m_savePanel, QString());
    m_pages->addTab(m_langPanel, QString());
    m_pages->addTab(m_optionPanel, QString());
    m_pages->addTab(m_shapeSetPanel, QString());
    m_pages->addTab(m_calibPanel, QString());

    auto* sideBySide = new QHBoxLayout;
    sideBySide->setSpacing(5);
    sideBySide->addWidget(buttonFrame);
    sideBySide->addWidget(pageFrame);

    const CancelOkRow buttons = makeCancelOkRow(*this);
    // OK only accepts the dialog; nothing here writes the panels' values back to the main window.
    connect(buttons.ok, &QPushButton::released, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sideBySide);
    layout->addLayout(buttons.row);
    setFixedSize(640, 480);
    pageFrame->setFocus();
}

void ZxSetDlg::setParams(SSParam params) {
    m_savePanel->setParams(params);
}

void ZxSetDlg::onButtonClicked(int id) {
    m_pages->setCurrentIndex(id);
}
