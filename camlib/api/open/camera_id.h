#pragma once
// Camera identifiers: "zx-bus-address-vid-pid" for USB cameras, "~key" or
// "#address" for network cameras, an optional leading open marker ("@" or
// "$") and optional open parameters from the first ";" on.
#include <string>

namespace vandrel {

// Parameter texts the open road starts from: without marker, with "$", with "@".
constexpr const char* kDefaultOpenParams = "wb=temptint;ae=true";
constexpr const char* kDollarOpenParams = "wb=rgb;ae=false";
constexpr const char* kAtOpenParams = "wb=rgb;ae=true";

// The identifier of a camera as the by-identifier exports use it: null gives
// "", a leading open marker or other punctuation ("!", "@", "$", "%", "&",
// "*") is dropped, the parameters are cut. "~" and "#" stay: they are how a
// network camera is named.
std::string NormalizeId(const char* id);

// An identifier split for the open road.
struct OpenRequest {
    std::string id;      // without marker and parameters
    std::string params;  // the marker's default text, then the id's parameters
    bool hadParams = false;
};
OpenRequest SplitOpenId(const char* id);

// Network identifiers begin with "~" (engine key) or "#" (address).
bool IsNetworkId(const std::string& id);

}  // namespace vandrel
