#pragma once
// The page of save settings: folder, sub-folder rule, prefix, naming rule
// and file type of images and of videos. This first form edits the ten
// values and names the next file; the folder browser and the example line
// come with the capture rooms.
#include <QWidget>

#include "panels/save_param.h"

class QLineEdit;
class QSpinBox;

class ZxSavePanel : public QWidget {
    Q_OBJECT
  public:
    // `showChoice`: the page edits images and videos, else images only.
    explicit ZxSavePanel(bool showChoice, QWidget* parent = nullptr);

    void setParams(SSParam params);
    SSParam getParams() const;
    // The full path of the next image (false) or video (true) file, in a
    // folder made when missing; empty when the folder cannot be made.
    QString getFileName(bool video);
    // The running number of names by counter; set back to 0 by the main
    // window when it stops a timed capture.
    void resetCounter() { m_counter = 0; }
    int counter() const { return m_counter; }

  private:
    struct Half {
        QLineEdit* path;
        QSpinBox* subPath;
        QLineEdit* prefix;
        QSpinBox* rules;
        QSpinBox* type;
    };
    Half makeHalf(const char* titleId, bool visible);

    Half m_image;
    Half m_video;
    int m_counter = 0;
};
