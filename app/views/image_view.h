#pragma once
// An image view: a still image captured from the camera or opened from a
// file. It saves back in place to the file it came from when that format
// keeps the measurement layer, else through the save dialog.
#include "views/present_view.h"

class ZxImageView : public ZxPresentView {
    Q_OBJECT
  public:
    // `unsaved`: the image exists only in memory (a fresh capture).
    ZxImageView(bool unsaved, QWidget* parent = nullptr);

    eViewType type() const override { return ViewImage; }
    void present(void* data, int w, int h) override;
    // "ids_res: <pixels per metre> <unit>", NA while uncalibrated.
    QString getCanvResInfo() const override;
    bool saveEnabled() const override;
    QImage getCurImage() override;
    // No measurement on a FITS file.
    bool supportMeasure() const override;
    void closeView(bool save) override;
    QString getSavePath() override;
    bool saveWithFilePath(const QString& path, const bool& withLayer) override;

    void present(const QImage& image);
    const QString& filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    bool unsaved() const { return m_unsaved; }

  private:
    bool m_unsaved;
    QString m_filePath;
};

// The resolution text of the status bar for a view's resolution.
QString resolutionInfo(double pixelsPerMetre);
