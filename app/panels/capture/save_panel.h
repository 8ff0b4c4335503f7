#pragma once
// The page of save settings: folder, sub-folder rule, prefix, naming rule
// and file type of images and of videos, and the builder of the next file
// name from them.
#include <QDateTime>
#include <QWidget>
#include <functional>

#include "panels/capture/save_param.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ZxSavePanel : public QWidget {
    Q_OBJECT
  public:
    using Clock = std::function<QDateTime()>;

    // `showChoice`: the page edits images and videos, else images only.
    explicit ZxSavePanel(bool showChoice, QWidget* parent = nullptr);

    // Stored rule and type values beyond their lists are brought into range.
    void setParams(SSParam params);
    SSParam getParams() const { return m_params; }
    // The full path of the next image (false) or video (true) file, in a
    // folder made when missing; empty when the folder cannot be made or the
    // name would leave the base folder.
    QString getFileName(bool video);
    // The running number of names by counter; set back to 0 by the main
    // window when it stops a timed capture.
    void resetCounter() { m_counter = 0; }
    int counter() const { return m_counter; }
    // Naming reads the local time from here (tests give a fixed one).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The prefix as it may join a path: no separators, ".." segments,
    // control or reserved characters, and at most kMaxPrefix characters.
    static QString cleanPrefix(const QString& prefix);
    static constexpr int kMaxPrefix = 64;

    QLabel* exampleLabel() const { return m_example; }
    QLineEdit* prefixEdit() const { return m_prefix; }
    QComboBox* subPathList() const { return m_subPath; }
    QComboBox* rulesList() const { return m_rules; }
    QComboBox* typeList() const { return m_type; }
    QRadioButton* imageChoice() const { return m_imageChoice; }
    QRadioButton* videoChoice() const { return m_videoChoice; }

  public slots:
    void onImageClicked(bool on);
    void onVideoClicked(bool on);
    void onBrowsePath();
    void onCurPrefixChanged(const QString& prefix);
    void onCurSubPathChanged(int rule);
    void onCurRulesChanged(int rule);
    void onCurTypeChanged(int type);

  private:
    // One half of the record, images or videos, by reference.
    struct Half {
        QString& path;
        int& subPath;
        QString& prefix;
        int& rules;
        int& type;
    };
    Half half(bool video);
    bool videoShown() const;

    void initPanel(bool showChoice);
    QString getPath(bool video);
    QString getSubPathString(const int& rule) const;
    QString getRuleString(const int& rule);
    static QString getTypeString(const int& type, bool video);
    QString appendSuffix(bool video, const QString& base);
    QString fixDuplicate(bool video, const QString& base);
    void updateExampleLabel();
    void setImageMode(bool image);

    SSParam m_params;
    int m_counter = 0;
    Clock m_clock;
    QRadioButton* m_imageChoice = nullptr;
    QRadioButton* m_videoChoice = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_subPath = nullptr;
    QComboBox* m_rules = nullptr;
    QLineEdit* m_prefix = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_example = nullptr;
};
