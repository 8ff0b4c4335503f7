// The server's class objects and camera exports in its test variant under
// Wine: a factory for each filter class, whose filter cannot open the
// variant's listed cameras (nothing is connected behind them); a property
// page; DshowOpenCamera and the guide port without a camera.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

namespace {

const CLSID kGenericFilter = {
    0xEA6387A5, 0x60C7, 0x41D3, {0xB0, 0x58, 0x8D, 0x90, 0x58, 0x0A, 0x7B, 0xE1}};
const CLSID kSecondCameraFilter = {
    0x8A09A751, 0xA475, 0x4A68, {0x8E, 0x30, 0x6D, 0x97, 0x88, 0xF1, 0xA3, 0x57}};
const CLSID kExposurePage = {
    0x437833AF, 0x61D9, 0x436C, {0xBA, 0x69, 0xB8, 0x1F, 0x2B, 0xEE, 0xE6, 0xF8}};
const CLSID kUnknownClass = {
    0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNow = HRESULT(WINAPI*)();
using OpenCamera = IUnknown*(WINAPI*)(unsigned);
using St4Connect = int(WINAPI*)(int);
using St4State = int(WINAPI*)();

class FilterClasses : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        module_ = LoadLibraryW(L"vandrelfilter_sim.dll");
        ASSERT_NE(module_, nullptr);
        getClassObject_ = Get<GetClassObject>("DllGetClassObject");
        canUnloadNow_ = Get<CanUnloadNow>("DllCanUnloadNow");
        ASSERT_TRUE(getClassObject_ && canUnloadNow_);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }
    template <typename F>
    F Get(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // What the factory of `clsid` makes of a creation request.
    HRESULT Create(const CLSID& clsid) {
        IClassFactory* factory = nullptr;
        HRESULT hr = getClassObject_(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        IUnknown* object = nullptr;
        hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
        if (object) object->Release();
        factory->Release();
        return hr;
    }

    HMODULE module_ = nullptr;
    GetClassObject getClassObject_ = nullptr;
    CanUnloadNow canUnloadNow_ = nullptr;
};

TEST_F(FilterClasses, FactoriesForTheFiltersAndNoneForOtherClasses) {
    // The variant lists cameras that no device stands behind: no filter.
    EXPECT_EQ(Create(kGenericFilter), static_cast<HRESULT>(0x800701B1u));
    // A per-camera class without a registered id finds no camera either.
    EXPECT_EQ(Create(kSecondCameraFilter), static_cast<HRESULT>(0x800701B1u));
    EXPECT_EQ(Create(kExposurePage), S_OK);
    void* none = nullptr;
    EXPECT_EQ(getClassObject_(kUnknownClass, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject_(kGenericFilter, IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(canUnloadNow_(), S_OK) << "every failed object went away";

    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        getClassObject_(kGenericFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a factory is alive";
    factory->Release();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(FilterClasses, CameraExportsWithoutAConnectedCamera) {
    auto open = Get<OpenCamera>("DshowOpenCamera");
    auto connect = Get<St4Connect>("AscomST4Connect");
    auto state = Get<St4State>("AscomST4PlusGuideState");
    ASSERT_TRUE(open && connect && state && Get<void*>("AscomST4PlusGuide"));
    EXPECT_EQ(open(0), nullptr);
    EXPECT_EQ(open(1000), nullptr);
    EXPECT_EQ(connect(1), 0) << "no guide port";
    EXPECT_EQ(state(), 0);
}

}  // namespace
