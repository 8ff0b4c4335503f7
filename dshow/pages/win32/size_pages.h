#pragma once
// The resolution pages of the output pins: radio buttons for the preview
// resolutions and, on the still-capable pages, for the still resolutions,
// each labelled with its size; Apply sets the chosen indices on the camera.
#include "dshow/pages/size_page_rules.h"
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CSizePropertyPage : public CMuiPropertyPage {
  public:
    CSizePropertyPage(SizePageKind kind, const char* pageClass, ::IUnknown* outer);

    // Applies the selection whether or not the page is dirty, once the
    // frame has given a site (E_UNEXPECTED before).
    HRESULT STDMETHODCALLTYPE Apply() override;

  protected:
    HRESULT OnActivate() override;
    // Copies the dialog's selection into the indices.
    virtual void ReadSelection();
    // Selects the buttons of the indices and labels them with the sizes.
    virtual void FillColumns();

    const SizePageLayout& Layout() const { return layout_; }
    uint32_t previewIndex_ = 0;

    // Column `buttons`: button k selected when k is `selected`, and
    // labelled with resolution k's size.
    void FillColumn(const int* buttons, uint32_t selected);
    // The index the column's selection gives, `current` when none is selected.
    uint32_t ReadColumn(const int* buttons, uint32_t current) const;

  private:
    const SizePageLayout& layout_;
};

// The pages that set only the preview resolution.
class CPreviewSizePropertyPage : public CSizePropertyPage {
  public:
    using CSizePropertyPage::CSizePropertyPage;

  protected:
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnApplyChanges() override;
};

// The pages with a still column.
class CStillSizePropertyPage : public CSizePropertyPage {
  public:
    using CSizePropertyPage::CSizePropertyPage;
    ~CStillSizePropertyPage() override;

  protected:
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnDisconnect() override;
    HRESULT OnApplyChanges() override;
    void ReadSelection() override;
    void FillColumns() override;

    IStillImage* StillImage() const { return stillImage_; }
    uint32_t stillIndex_ = 0;

  private:
    void ReleaseStillImage();

    IStillImage* stillImage_ = nullptr;  // one reference of ours while connected
};

class CSize10PropertyPage final : public CPreviewSizePropertyPage {
  public:
    explicit CSize10PropertyPage(::IUnknown* outer);

  protected:
    // The page's one resolution is always the choice.
    void ReadSelection() override { previewIndex_ = 0; }
};

class CSize20PropertyPage final : public CPreviewSizePropertyPage {
  public:
    explicit CSize20PropertyPage(::IUnknown* outer);
};

class CSize30PropertyPage final : public CPreviewSizePropertyPage {
  public:
    explicit CSize30PropertyPage(::IUnknown* outer);
};

class CSize40PropertyPage final : public CPreviewSizePropertyPage {
  public:
    explicit CSize40PropertyPage(::IUnknown* outer);
};

// Two resolutions and a still column: with one still resolution, the
// second still is offered only while the second preview is selected.
class CSize22PropertyPage final : public CStillSizePropertyPage {
  public:
    explicit CSize22PropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    int StillCount() const;
};

class CSize33PropertyPage final : public CStillSizePropertyPage {
  public:
    explicit CSize33PropertyPage(::IUnknown* outer);
};

class CSize88PropertyPage final : public CStillSizePropertyPage {
  public:
    explicit CSize88PropertyPage(::IUnknown* outer);
};

// The creation functions of the factory's templates.
dshow::CUnknown* CreateSize10Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize20Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize30Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize40Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize22Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize33Page(::IUnknown* outer, HRESULT* hr);
dshow::CUnknown* CreateSize88Page(::IUnknown* outer, HRESULT* hr);

}  // namespace vandrel::pages
