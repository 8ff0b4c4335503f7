#pragma once
// The network tests run only inside a private network namespace: the test
// program enters a fresh one before main, with nothing but loopback up, so
// no datagram can leave for the host's interfaces and tests running side by
// side never share the fixed discovery port.
#include <string>

namespace nettest {

// True when the program runs in a namespace of its own with only "lo".
bool InPrivateNetwork();
// Why entering it failed (empty when it worked).
const std::string& PrivateNetworkProblem();

}  // namespace nettest

// Skips the test when the namespace could not be made.
#define REQUIRE_PRIVATE_NETWORK()                               \
    do {                                                        \
        if (!::nettest::InPrivateNetwork())                     \
            GTEST_SKIP() << "no private network namespace: "    \
                         << ::nettest::PrivateNetworkProblem(); \
    } while (0)
