#pragma once
// The server's registry on the fakes: a registry, a filter mapper over it
// and helpers that read the category's instance keys the way a host does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dshow/base/guid_text.h"
#include "dshow/server/camera_filters.h"
#include "dshow/server/filter_guids.h"
#include "fakes/fake_filter_mapper.h"
#include "sim/win/fake_registry.h"
#include "vandrelcam.h"
#include "win/utf16.h"

namespace vandrel::dshow::test {

using win::RegRoot;
using win::WideString;

class ServerTest : public ::testing::Test {
  protected:
    static WideString Below(const win::WCHAR* parent, const WideString& name) {
        return WideString(parent) + VWTEXT("\\") + name;
    }
    // The text of a REG_SZ value ("" when missing).
    std::string Text(RegRoot root, const WideString& path, const win::WCHAR* name) const {
        const auto value = registry.Get(root, path, name ? name : VWTEXT(""));
        if (!value || value->type != win::kRegSz || value->data.size() < 2) return "";
        const auto* units = reinterpret_cast<const win::WCHAR*>(value->data.data());
        return win::NarrowUtf8(WideString(units, value->data.size() / 2 - 1));
    }
    // The instance keys of the category (64-bit, or the mirror).
    std::vector<WideString> Instances(bool mirror = false) const {
        return mirror ? registry.SubKeys(RegRoot::kLocalMachine, kMirrorInstanceKey)
                      : registry.SubKeys(RegRoot::kClassesRoot, kInstanceKey);
    }
    // The "CLSID" values of the instance keys, in key order.
    std::vector<std::string> InstanceClsids(bool mirror = false) const {
        std::vector<std::string> clsids;
        const RegRoot root = mirror ? RegRoot::kLocalMachine : RegRoot::kClassesRoot;
        for (const WideString& key : Instances(mirror))
            clsids.push_back(Text(root, Below(mirror ? kMirrorInstanceKey : kInstanceKey, key),
                                  VWTEXT("CLSID")));
        return clsids;
    }
    std::string InstanceValue(const win::Guid& clsid, const win::WCHAR* name,
                              bool mirror = false) const {
        const RegRoot root = mirror ? RegRoot::kLocalMachine : RegRoot::kClassesRoot;
        return Text(root, Below(mirror ? kMirrorInstanceKey : kInstanceKey, GuidText(clsid)), name);
    }
    // An instance key as an older installation or another program left it.
    void LeaveInstance(const WideString& key, const WideString& clsidText, bool mirror = false) {
        const RegRoot root = mirror ? RegRoot::kLocalMachine : RegRoot::kClassesRoot;
        registry.PutString(root, Below(mirror ? kMirrorInstanceKey : kInstanceKey, key),
                           VWTEXT("CLSID"), clsidText);
    }

    winsim::FakeJournal journal;
    winsim::FakeRegistry registry{journal};
    FakeMapperFactory mappers{registry};
};

inline std::string GuidString(const win::Guid& guid) {
    return win::NarrowUtf8(GuidText(guid));
}

}  // namespace vandrel::dshow::test
