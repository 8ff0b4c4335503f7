/*
 * Takes an identifier apart in two ways: NormalizeId throws marker and parameters away, while
 * SplitOpenId turns them into the parameter text an open starts from.
 */
#include "api/open/camera_id.h"

#include <cstring>

namespace vandrel {

std::string NormalizeId(const char* id) {
    std::string text = id ? id : "";
    // One character goes at most: "$@x" becomes "@x".
    if (!text.empty() && std::strchr("!@$%&*", text[0])) text.erase(0, 1);
    const size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) text.resize(semicolon);
    return text;
}

OpenRequest SplitOpenId(const char* id) {
    OpenRequest request;
    request.id = id ? id : "";
    request.params = kDefaultOpenParams;
    if (!request.id.empty() && (request.id[0] == '$' || request.id[0] == '@')) {
        request.params = request.id[0] == '$' ? kDollarOpenParams : kAtOpenParams;
        request.id.erase(0, 1);
    }
    const size_t semicolon = request.id.find(';');
    if (semicolon != std::string::npos) {
        // The semicolon stays as the separator: "$zx;ae=true" gives "wb=rgb;ae=false;ae=true".
        request.params += request.id.substr(semicolon);
        request.id.resize(semicolon);
        request.hadParams = true;
    }
    return request;
}

bool IsNetworkId(const std::string& id) {
    return !id.empty() && (id[0] == '~' || id[0] == '#');
}

}  // namespace vandrel
