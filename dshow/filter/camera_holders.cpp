/*
 * Lets filters that name the same id use one open camera, counting them by the references to a
 * shared holder, of which the map keeps one. Share and Release do all their work under one lock,
 * opening and closing included, so a camera is neither opened twice nor closed during an open.
 */
#include "dshow/filter/camera_holders.h"

namespace vandrel::dshow {
namespace {

constexpr HRESULT kDeviceNotConnected = static_cast<HRESULT>(0x800701B1u);
constexpr uint32_t kOptionDeviceOpenResult = 0x3B;

}  // namespace

win::WideString OpenString(bool tempTintMode, win::WideView id) {
    win::WideString text;
    if (!tempTintMode) text += VWTEXT("@");
    text += id;
    text += VWTEXT(";registry=");
    // An id of 250 characters makes 1 + 250 + 10 = 261 with the prefix, so the last 6 are cut.
    if (text.size() > kOpenStringChars) text.resize(kOpenStringChars);
    return text;
}

std::shared_ptr<CameraHolder> CameraHolders::Share(win::WideView id, bool tempTintMode,
                                                   HRESULT* result) {
    std::lock_guard<std::mutex> hold(lock_);
    std::shared_ptr<CameraHolder>& entry = holders_[win::WideString(id)];
    if (!entry) entry = std::make_shared<CameraHolder>();
    std::shared_ptr<CameraHolder> holder = entry;
    // Also retries after a refused open. The mode matters only to the filter that opens.
    if (!holder->camera) OpenInto(*holder, OpenString(tempTintMode, id), result);
    return holder;
}

void CameraHolders::OpenInto(CameraHolder& holder, const win::WideString& openString,
                             HRESULT* result) {
    holder.camera = opener_.Open(openString);
    if (!holder.camera) {
        if (result && *result >= 0) *result = kDeviceNotConnected;
        return;
    }
    int32_t openResult = 0;
    // An unreadable option counts as a good open.
    if (holder.camera->get_Option(kOptionDeviceOpenResult, &openResult) < 0 || openResult >= 0)
        return;
    opener_.Close(*holder.camera);
    holder.camera = nullptr;
    if (result) *result = openResult;
}

void CameraHolders::Release(win::WideView id, std::shared_ptr<CameraHolder>& holder) {
    std::lock_guard<std::mutex> hold(lock_);
    // Dropped before counting, so a count of 1 means only the map is left.
    holder.reset();
    auto found = holders_.find(win::WideString(id));
    if (found == holders_.end() || !found->second || found->second.use_count() > 1) return;
    // Moving empties the entry, so the next Share starts with fresh flags.
    std::shared_ptr<CameraHolder> last = std::move(found->second);
    if (last->camera) opener_.Close(*last->camera);
}

}  // namespace vandrel::dshow
