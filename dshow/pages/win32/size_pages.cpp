/*
 * Keeps a page's selection as plain resolution indices that move between camera and dialog.
 * Connecting reads them from the camera, activation checks and labels the radio buttons from them,
 * and applying reads the buttons back and writes the indices to the camera. The base class runs
 * these steps through the virtual FillColumns and ReadSelection, which the still pages extend with
 * a second column. Still pages also hold a still-image interface from connect to disconnect. The
 * smallest still page adds a rule tying its second still button to the preview choice.
 */
#include "dshow/pages/win32/size_pages.h"

#include "dshow/filter/win32/filter_interfaces.h"

namespace vandrel::pages {
namespace {

// The camera refused `index` unless it already has it: a refusal of the
// index in force (a started camera answering its own choice) is no failure.
HRESULT PreviewResult(ICam& cam, uint32_t index) {
    const HRESULT hr = cam.put_eSize(index);
    if (hr >= 0) return S_OK;
    // A second query decides whether the refusal matters. With index 2 refused, a camera that
    // reports 2 gives S_OK; one that reports 1, or fails the query, gives the error of the put
    // call, not that of the get call.
    uint32_t current = 0;
    return cam.get_eSize(&current) >= 0 && current == index ? S_OK : hr;
}

// Follows the same rule as PreviewResult, through the still interface's own pair of calls.
HRESULT StillResult(IStillImage& still, uint32_t index) {
    const HRESULT hr = still.put_eStillSize(index);
    if (hr >= 0) return S_OK;
    uint32_t current = 0;
    return still.get_eStillSize(&current) >= 0 && current == index ? S_OK : hr;
}

}  // namespace

// ---- CSizePropertyPage ----

CSizePropertyPage::CSizePropertyPage(SizePageKind kind, const char* pageClass, ::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf(pageClass), outer), layout_(SizeLayoutOf(kind)) {}

HRESULT CSizePropertyPage::Apply() {
    if (!HasSite()) return E_UNEXPECTED;
    return OnApplyChanges();
}

HRESULT CSizePropertyPage::OnActivate() {
    TranslatePage();
    FillColumns();
    // MarkActive comes after the controls are filled; handlers such as CSize22PropertyPage's act
    // only while Active() is true.
    MarkActive();
    return S_OK;
}

void CSizePropertyPage::ReadSelection() {
    previewIndex_ = ReadColumn(layout_.previewButtons, previewIndex_);
}

void CSizePropertyPage::FillColumns() {
    FillColumn(layout_.previewButtons, previewIndex_);
}

// Button k stands for index k, so the order of `buttons` must match the camera's resolution order.
// An index past the last position leaves the column with nothing checked: 5 on a page of three
// positions checks no button, and ReadColumn then hands 5 on as the value to keep.
void CSizePropertyPage::FillColumn(const int* buttons, uint32_t selected) {
    for (int k = 0; k < layout_.positions; ++k) {
        ::CheckDlgButton(Window(), buttons[k],
                         static_cast<uint32_t>(k) == selected ? BST_CHECKED : BST_UNCHECKED);
        // Zeros stand in for the size when no camera is connected, so the label is built from 0
        // and 0.
        uint32_t width = 0, height = 0;
        // The still column is labelled from this same resolution list, since it is filled by this
        // method too.
        if (Cam()) Cam()->get_Resolution(static_cast<uint32_t>(k), &width, &height);
        const std::wstring label = SizeLabel(static_cast<int>(width), static_cast<int>(height));
        ::SetDlgItemTextW(Window(), buttons[k], label.c_str());
    }
}

uint32_t CSizePropertyPage::ReadColumn(const int* buttons, uint32_t current) const {
    // Sized for the largest layout, so a layout's `positions` must not exceed kMaxSizePositions;
    // entries past `positions` stay false.
    bool selected[kMaxSizePositions] = {};
    for (int k = 0; k < layout_.positions; ++k)
        selected[k] = ::IsDlgButtonChecked(Window(), buttons[k]) == BST_CHECKED;
    return SelectedIndex(selected, layout_.positions, current);
}

// ---- CPreviewSizePropertyPage ----

HRESULT CPreviewSizePropertyPage::OnConnect(::IUnknown* object) {
    // The base connects first because Cam() is dereferenced below without a test.
    const HRESULT hr = CSizePropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    Cam()->get_eSize(&previewIndex_);
    return S_OK;
}

HRESULT CPreviewSizePropertyPage::OnApplyChanges() {
    // The buttons are read before the camera test, so the page keeps the user's choice even when
    // E_POINTER is returned.
    ReadSelection();
    if (!Cam()) return E_POINTER;
    return PreviewResult(*Cam(), previewIndex_);
}

// ---- CStillSizePropertyPage ----

CStillSizePropertyPage::~CStillSizePropertyPage() {
    // Covers a page destroyed without a disconnect; after a disconnect the pointer is already null
    // and nothing is released twice.
    ReleaseStillImage();
}

HRESULT CStillSizePropertyPage::OnConnect(::IUnknown* object) {
    HRESULT hr = CSizePropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    // A repeated connect drops the earlier reference here, before the pointer is overwritten. If
    // the query then fails, stillImage_ stays null and OnApplyChanges answers E_POINTER.
    ReleaseStillImage();
    void* face = nullptr;
    // A successful query hands over one reference, which ReleaseStillImage gives back.
    if (FAILED(object->QueryInterface(dshow::AsGuid(kIidIStillImage), &face))) return E_NOINTERFACE;
    // The still face has IUnknown's three slots first, as IStillImage does.
    stillImage_ = static_cast<IStillImage*>(face);
    if (!stillImage_) return E_FAIL;
    Cam()->get_eSize(&previewIndex_);
    stillImage_->get_eStillSize(&stillIndex_);
    return S_OK;
}

HRESULT CStillSizePropertyPage::OnDisconnect() {
    ReleaseStillImage();
    return CSizePropertyPage::OnDisconnect();
}

// Clearing the pointer lets connect, disconnect and the destructor each call this in any order.
void CStillSizePropertyPage::ReleaseStillImage() {
    if (stillImage_) stillImage_->Release();
    stillImage_ = nullptr;
}

HRESULT CStillSizePropertyPage::OnApplyChanges() {
    ReadSelection();
    if (!Cam() || !stillImage_) return E_POINTER;
    const HRESULT preview = PreviewResult(*Cam(), previewIndex_);
    // The still index is sent even when the preview index was refused, so a failed result can
    // still leave a new still size in force. When both fail, the preview error is the one
    // returned.
    const HRESULT still = StillResult(*stillImage_, stillIndex_);
    return FAILED(preview) ? preview : still;
}

// Both columns must be read before either index is sent, as OnApplyChanges does.
void CStillSizePropertyPage::ReadSelection() {
    CSizePropertyPage::ReadSelection();
    stillIndex_ = ReadColumn(Layout().stillButtons, stillIndex_);
}

void CStillSizePropertyPage::FillColumns() {
    CSizePropertyPage::FillColumns();
    FillColumn(Layout().stillButtons, stillIndex_);
}

// ---- The seven pages ----

CSize10PropertyPage::CSize10PropertyPage(::IUnknown* outer)
    : CPreviewSizePropertyPage(SizePageKind::kSize10, "CSize10PropertyPage", outer) {}
// The kind selects the button layout and the string selects the page row, so the two must belong
// to the same page.
CSize20PropertyPage::CSize20PropertyPage(::IUnknown* outer)
    : CPreviewSizePropertyPage(SizePageKind::kSize20, "CSize20PropertyPage", outer) {}
CSize30PropertyPage::CSize30PropertyPage(::IUnknown* outer)
    : CPreviewSizePropertyPage(SizePageKind::kSize30, "CSize30PropertyPage", outer) {}
CSize40PropertyPage::CSize40PropertyPage(::IUnknown* outer)
    : CPreviewSizePropertyPage(SizePageKind::kSize40, "CSize40PropertyPage", outer) {}
CSize22PropertyPage::CSize22PropertyPage(::IUnknown* outer)
    : CStillSizePropertyPage(SizePageKind::kSize22, "CSize22PropertyPage", outer) {}
CSize33PropertyPage::CSize33PropertyPage(::IUnknown* outer)
    : CStillSizePropertyPage(SizePageKind::kSize33, "CSize33PropertyPage", outer) {}
CSize88PropertyPage::CSize88PropertyPage(::IUnknown* outer)
    : CStillSizePropertyPage(SizePageKind::kSize88, "CSize88PropertyPage", outer) {}

// Counts 0 while no still interface is held.
int CSize22PropertyPage::StillCount() const {
    return StillImage() ? StillImage()->get_StillResolutionNumber() : 0;
}

HRESULT CSize22PropertyPage::OnActivate() {
    TranslatePage();
    constexpr int kSecondStill = 1039;
    // The rule works on the indices read at connect, because the buttons are not checked until
    // FillColumns below.
    if (!SecondStillOnActivate(StillCount(), previewIndex_, stillIndex_))
        ::EnableWindow(Control(kSecondStill), FALSE);
    FillColumns();
    MarkActive();
    return S_OK;
}

INT_PTR CSize22PropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message != WM_COMMAND)
        return CStillSizePropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    // Other notifications, and clicks before activation, are reported as handled without touching
    // the still column. No dirty flag is set here; Apply sends the selection without one.
    if (!Active() || HIWORD(wParam) != BN_CLICKED) return TRUE;
    const int* preview = Layout().previewButtons;
    const int* still = Layout().stillButtons;
    const int id = LOWORD(wParam);
    if (id != preview[0] && id != preview[1]) return TRUE;
    // The still buttons' present state goes into the pair, the rule changes it for preview 0 or 1,
    // and the three values are then written back to the controls.
    StillPair stills{::IsDlgButtonChecked(dialog, still[0]) == BST_CHECKED,
                     ::IsDlgButtonChecked(dialog, still[1]) == BST_CHECKED,
                     ::IsWindowEnabled(Control(still[1])) != FALSE};
    OneStillOnPreviewClick(StillCount(), id == preview[0] ? 0 : 1, stills);
    ::CheckDlgButton(dialog, still[0], stills.firstSelected ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog, still[1], stills.secondSelected ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(Control(still[1]), stills.secondEnabled);
    return TRUE;
}

// This and the functions below give the factory plain functions of one signature, each bound to
// its page class.
dshow::CUnknown* CreateSize10Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize10PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize20Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize20PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize30Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize30PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize40Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize40PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize22Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize22PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize33Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize33PropertyPage>(outer, hr);
}
dshow::CUnknown* CreateSize88Page(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CSize88PropertyPage>(outer, hr);
}

}  // namespace vandrel::pages
