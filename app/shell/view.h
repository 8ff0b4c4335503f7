#pragma once
// A view: one tab of the main window, showing the live image, a still image
// or a processing result. This is the interface the window and the tabs use;
// its defaults describe a view with nothing to save and no measurements, and
// the view kinds override them.
#include <QString>
#include <QWidget>

#include "measure/measure_types.h"

class ZxMeasureManager;

enum eViewType : int { ViewVideo = 0, ViewImage = 1, ViewProcess = 2 };

class ZxView : public QWidget {
    Q_OBJECT
  public:
    explicit ZxView(QWidget* parent = nullptr);

    virtual eViewType type() const = 0;
    virtual ZxMeasureManager* getMManager() const { return nullptr; }
    virtual bool supportMeasure() const { return getMManager() != nullptr; }
    virtual bool saveEnabled() const { return false; }
    virtual bool quickSaveEnabled() const { return false; }
    // Saves the image; the saved name, or empty when nothing was saved.
    virtual QString saveImage(bool withLayer);
    // Closes the view, saving it first when asked.
    virtual void closeView(bool save);
    virtual void setInitSize(int width, int height);
    virtual void resetMManager() {}
    virtual void fitWindow() { m_fitted = true; }
    virtual double getScale() const { return 1.0; }
    virtual int getScaleIndex() const { return 8; }  // 100 %
    virtual void updateScale(int percent);
    // The canvas size and resolution texts of the status bar.
    virtual QString getCanvSizeInfo() const { return QString(); }
    virtual QString getCanvResInfo() const { return QString(); }
    bool fitted() const { return m_fitted; }
    bool processing() const { return m_processing; }
    void setProcessing(bool on) { m_processing = on; }

  signals:
    void customMeasureMsg(eMMsg msg, int value);
    void profileMsg(int* data, int count, bool on);
    void scaleIndexChanged(int index);
    void close(eViewType type);
    void canvChanged();
    void canUndoChanged(bool canUndo);

  protected:
    bool m_fitted = false;
    bool m_processing = false;
};
