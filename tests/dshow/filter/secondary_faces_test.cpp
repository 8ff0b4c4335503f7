// The camera's secondary interfaces through the filter.
#include "dshow/filter/secondary_faces.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fakes/fake_camera.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

// Plays the filter behind the faces and counts what they forward to it. It is its own pauser, so a
// pause requested through FilterPauser lands in `pauses`. The reference count begins at 1 and is
// only a number: reaching 0 deletes nothing, as the tests keep the object on the stack.
class Owner final : public FaceOwner, public StreamPauser {
  public:
    ICam* FilterCamera() override { return camera; }
    StreamPauser& FilterPauser() override { return *this; }
    win::WideView ModelName() override { return model; }
    HRESULT OwnerQueryInterface(const Iid&, void** out) override {
        ++queries;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t OwnerAddRef() override { return ++refs; }
    uint32_t OwnerRelease() override { return --refs; }
    bool PauseStreams() override {
        ++pauses;
        // True reports that the streams were paused; LoadPreset goes on to the camera in the test
        // below.
        return true;
    }
    void ResumeStreams() override {}

    ICam* camera = nullptr;
    win::WideString model;
    int queries = 0, pauses = 0;
    uint32_t refs = 1;
};

// Text converter handed to the faces. It returns the length written, or -1 when the text exceeds
// the room, and writes no terminating zero.
int Ascii(win::WideView text, char* out, size_t room) {
    if (text.size() > room) return -1;
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
    return static_cast<int>(text.size());
}

// Calls that return an HRESULT answer E_UNEXPECTED when nothing stands behind them, while those
// that return a number answer 0.
TEST(SecondaryFaces, WithoutACameraOrItsInterfaceNothingPasses) {
    Owner owner;
    SecondaryFaces faces(owner, Ascii);
    uint32_t index = 0;
    EXPECT_EQ(faces.get_eStillSize(&index), E_UNEXPECTED);
    EXPECT_EQ(faces.get_StillResolutionNumber(), 0);
    EXPECT_EQ(faces.get_MaxFrameRate(), 0);
    EXPECT_EQ(faces.get_MaxFrameRate(1), 0);
    EXPECT_EQ(faces.ST4GuideState(), E_UNEXPECTED);
    EXPECT_EQ(faces.LoadPreset(0), E_UNEXPECTED);
    char name[64];
    EXPECT_EQ(faces.get_ModelName(name), E_UNEXPECTED);

    test::FakeCamera camera;
    camera.stills = 2;
    camera.eStillSize = 1;
    // The camera arrives after the faces were built, so they have to ask the owner on each call
    // instead of keeping a pointer from construction.
    owner.camera = &camera;
    EXPECT_EQ(faces.get_StillResolutionNumber(), 2);
    ASSERT_EQ(faces.get_eStillSize(&index), S_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(faces.get_MaxFrameRate(2), 60);
    // The camera stays but its still interface goes, and the answers fall back to those given
    // without a camera.
    camera.hasStillImage = false;
    EXPECT_EQ(faces.get_StillResolutionNumber(), 0);
    EXPECT_EQ(faces.get_eStillSize(&index), E_UNEXPECTED);
    EXPECT_EQ(faces.get_FwVersion(name), E_UNEXPECTED) << "the camera has no version interface";
}

TEST(SecondaryFaces, ModelNamePresetsAndTheOwnersUnknown) {
    Owner owner;
    test::FakeCamera camera;
    owner.camera = &camera;
    owner.model = win::WidenUtf8("Frame Model");
    SecondaryFaces faces(owner, Ascii);
    char name[64];
    // The filler makes the string comparison below hold only if get_ModelName ends the name with a
    // zero itself, since the converter does not.
    std::memset(name, '#', sizeof name);
    ASSERT_EQ(faces.get_ModelName(name), S_OK);
    EXPECT_STREQ(name, "Frame Model");
    EXPECT_EQ(faces.get_ModelName(nullptr), E_POINTER);
    EXPECT_EQ(faces.LoadPreset(2), S_OK);
    EXPECT_EQ(owner.pauses, 1);
    EXPECT_EQ(camera.calls, std::vector<std::string>{"LoadPreset 2"});

    void* out = nullptr;
    IStillImage* still = &faces;
    // A query on any one face goes to the owner, whose refusal comes back unchanged.
    EXPECT_EQ(still->QueryInterface(kIidICam, &out), E_NOINTERFACE);
    EXPECT_EQ(owner.queries, 1);
    EXPECT_EQ(still->AddRef(), 2u);
    // AddRef went through IStillImage and Release goes through IST4, yet both move the owner's
    // single count: 1 to 2 and back to 1.
    EXPECT_EQ(static_cast<IST4*>(&faces)->Release(), 1u);
    // Each base interface of the object has an address of its own, so Face must return the pointer
    // of the requested base and not merely the object's address.
    EXPECT_EQ(faces.Face(kIidIPreset), static_cast<IPreset*>(&faces));
    EXPECT_EQ(faces.Face(kIidISerialNumber), static_cast<ISerialNumber*>(&faces));
    EXPECT_EQ(faces.Face(kIidICam), nullptr);
}

}  // namespace
}  // namespace vandrel::dshow
