/*
 * Checks a balance request and, if it passes, raises a flag in the live pipeline. Nothing is
 * measured here: the frame steps test the flag later, so S_OK means accepted, not finished.
 */
#include "control/one_push_request.h"

#include "base/log.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

bool TempTintForm(const PlOwner& owner) {
    return !owner.cfg || owner.cfg->temptint;
}

HRESULT RequestWhiteBalance(PlOwner& owner, bool streaming, bool tempTint, const char* tag) {
    VLOG_DEBUG("%s", tag);
    // Tested first, so a monochrome model gets E_NOTIMPL even when not streaming; without a model
    // the check is passed over.
    if (owner.model && owner.model->IsMono()) return E_NOTIMPL;
    if (!streaming) return E_UNEXPECTED;
    if (TempTintForm(owner) != tempTint) return E_NOTIMPL;
    PlPipeline* p = owner.Live();
    if (!p) return E_UNEXPECTED;
    p->wbRequest.store(1);
    return S_OK;
}

}  // namespace

HRESULT PL_AwbInit(PlOwner& owner, bool streaming) {
    return RequestWhiteBalance(owner, streaming, false, "PL_AwbInit");
}

HRESULT PL_AwbOnce(PlOwner& owner, bool streaming) {
    return RequestWhiteBalance(owner, streaming, true, "PL_AwbOnce");
}

HRESULT PL_AbbOnce(PlOwner& owner, bool streaming) {
    VLOG_DEBUG("%s", "PL_AbbOnce");
    if (!streaming) return E_UNEXPECTED;
    PlPipeline* p = owner.Live();
    if (!p) return E_UNEXPECTED;
    p->bbRequest.store(1);
    return S_OK;
}

}  // namespace vandrel
