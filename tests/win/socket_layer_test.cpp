// The socket layer bound at run time on the fake module loader: every entry
// point or nothing, the system version it needs, WSAStartup asked for 2.2
// once, and the first result kept for every later enable.
#include "win/socket_layer.h"

#include <gtest/gtest.h>

#include "sim/win/fake_modules.h"
#include "sim/win/fake_system_info.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

int g_startups = 0;
WORD g_startupVersion = 0;
int g_startupResult = 0;

int VANDREL_WINAPI FakeStartup(WORD version, void*) {
    ++g_startups;
    g_startupVersion = version;
    return g_startupResult;
}

void AnyEntry() {}

const WideString kWs2 = WidenUtf8("ws2_32.dll");
const WideString kIpHelper = WidenUtf8("Iphlpapi.dll");

// A machine whose two libraries have every entry but `missing`.
struct Machine {
    explicit Machine(const std::string& missing = {}) {
        g_startups = 0;
        g_startupVersion = 0;
        g_startupResult = 0;
        modules.AddModule(kWs2);
        for (const char* name : kSocketEntryNames) {
            if (name == missing) continue;
            modules.AddEntry(kWs2, name,
                             name == std::string("WSAStartup")
                                 ? reinterpret_cast<ProcAddress>(&FakeStartup)
                                 : &AnyEntry);
        }
        modules.AddModule(kIpHelper);
        if (missing != kAdapterQueryName) modules.AddEntry(kIpHelper, kAdapterQueryName, &AnyEntry);
    }
    HRESULT Bind() { return layer.Bind(modules, system); }

    winsim::FakeJournal journal;
    winsim::FakeModuleLoader modules{journal};
    winsim::FakeSystemInfo system{journal};
    SocketLayer layer;
};

TEST(SocketLayer, BindsEveryEntryAndStartsWinsock22Once) {
    Machine m;
    EXPECT_EQ(m.Bind(), kSOk);
    EXPECT_TRUE(m.layer.Bound());
    EXPECT_EQ(g_startupVersion, 0x0202);
    EXPECT_NE(m.layer.AdapterQuery(m.modules), nullptr);
    EXPECT_EQ(m.Bind(), kSOk);
    EXPECT_EQ(g_startups, 1);
}

TEST(SocketLayer, SystemsBeforeVersion6GetNoSockets) {
    Machine m;
    m.system.SetReportedVersion(OsVersion{5, 1, 2600});
    EXPECT_EQ(m.Bind(), kENotImpl);
    EXPECT_EQ(g_startups, 0);
    EXPECT_FALSE(m.layer.Bound());
}

TEST(SocketLayer, AMissingEntryPointBindsNothingAndTheFirstResultStays) {
    for (const std::string missing :
         {"WSAStartup", "__WSAFDIsSet", "inet_addr", "recvfrom", "GetAdaptersAddresses"}) {
        Machine m(missing);
        EXPECT_EQ(m.Bind(), kENotImpl) << missing;
        EXPECT_FALSE(m.layer.Bound()) << missing;
        EXPECT_EQ(g_startups, 0) << missing;
        // Even once the entry is there, the process keeps its first answer.
        m.modules.AddEntry(missing == kAdapterQueryName ? kIpHelper : kWs2, missing, &AnyEntry);
        EXPECT_EQ(m.Bind(), kENotImpl) << missing;
    }
}

TEST(SocketLayer, MissingLibrariesAndAFailedStartupAreAnswered) {
    for (const WideString& library : {kWs2, kIpHelper}) {
        Machine m;
        m.modules.RemoveModule(library);
        EXPECT_EQ(m.Bind(), kENotImpl);
        EXPECT_FALSE(m.layer.Bound());
    }
    Machine m;
    g_startupResult = 10091;  // the network subsystem is not ready
    EXPECT_EQ(m.Bind(), HResultFromWin32(10091));
    EXPECT_FALSE(m.layer.Bound());
}

}  // namespace
}  // namespace vandrel::win
