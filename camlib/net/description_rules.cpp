/*
 * Vets a camera's description and corrects the few values that can be put right without refusing
 * it. fix_camera walks the rule table in order and gives each rule a fresh RuleContext that refers
 * to the same description, so what one rule changes is what later rules see. The first refusal
 * ends the walk and its number and message go to the caller, while corrections made before it stay
 * in the description. Several rules rely on earlier ones having passed, so their order matters.
 * fix_deffmt is a separate step that checks only the default pixel format.
 */
#include "net/description_rules.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/log.h"

namespace vandrel {
namespace {

using namespace descflag;
using namespace descpara;

// A rule writes its message here; Fail and Note keep the text.
class RuleContext {
  public:
    // Holds a reference, so the description must outlive the context and corrections land directly
    // in the caller's object.
    explicit RuleContext(GDesc& d) : desc(d) {}
    GDesc& desc;
    std::string message;

    // Returning false lets a rule refuse and explain itself in one expression. The format
    // attribute counts the implicit this as argument 1, hence 2 and 3.
    bool Fail(const char* format, ...) __attribute__((format(VANDREL_PRINTF_FORMAT, 2, 3))) {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
        return false;
    }
    // The counterpart of Fail for a rule that has changed something: the text is kept for the log,
    // and true lets the walk go on.
    bool Note(const char* format, ...) __attribute__((format(VANDREL_PRINTF_FORMAT, 2, 3))) {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
        return true;
    }

    // Null when the description has no such entry. The pointer leads into desc.paras, so a rule
    // that adds or removes entries there must not keep using it.
    const ParaEntry* Para(int32_t id) const {
        const int i = FindDescEntry(desc, id);
        return i < 0 ? nullptr : &desc.paras[static_cast<size_t>(i)];
    }
    bool Has(int32_t id) const { return Para(id) != nullptr; }
    // True when at least one bit of the mask is set, so a mask of two flags asks for either, not
    // both.
    bool Flag(uint64_t mask) const { return (desc.flags & mask) != 0; }
    bool Mono() const { return Flag(kMono); }

  private:
    void Format(const char* format, va_list args) {
        char text[512];
        // Text beyond 511 characters is cut; vsnprintf still terminates it.
        std::vsnprintf(text, sizeof text, format, args);
        message = text;
    }
};

constexpr const char* kTag = "fix_camera";

// Accepts visible ASCII only, so a space (0x20) is refused. Empty text passes, and a caller that
// needs some text must test for that itself.
bool PrintableText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x21 && u <= 0x7E;
    });
}

bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counts how many of the three lowest flag bits are set: flags ending in binary 101 give 2, which
// rule 2 accepts and rule 3 refuses.
int SensorBits(uint64_t flags) {
    int n = 0;
    for (uint64_t bit = 1; bit <= 4; bit <<= 1) n += (flags & bit) != 0;
    return n;
}

int32_t Area(const ResEntry& e) {
    return static_cast<int32_t>(e.width * e.height);  // wraps as 32-bit arithmetic does
}

// Needs at least one entry, because front() on an empty list is undefined; fix_camera turns such a
// description away before the rules run.
bool GoodRes(const GDesc& d) {
    const ResEntry& first = d.res.front();
    if (first.factorA != 1 || first.factorB != 1) return false;
    for (size_t i = 0; i < d.res.size(); ++i) {
        const ResEntry& e = d.res[i];
        // An entry whose area is 0 may leave word2 at 0; one with an area may not.
        if (Area(e) != 0 && e.word2 == 0) return false;
        if (i == 0) continue;
        // Later entries may not exceed the first in area, and their factors must satisfy 1 <=
        // factorB <= factorA. With a first entry of 4000 x 3000, one of 2000 x 1500 with factors 2
        // and 1 passes, while factors 2 and 3 fail.
        const auto a = static_cast<int32_t>(e.factorA), b = static_cast<int32_t>(e.factorB);
        if (Area(e) > Area(first) || b < 1 || b > a) return false;
    }
    return true;
}

// The list may be empty, hold one pair for all resolutions, or one pair for each. With three
// resolutions that allows 0, 2 or 6 values, and 10 (4 * 3 - 2) when the long-list flag is set.
bool GoodIspOffsets(const GDesc& d) {
    const size_t n = d.ispoffset.size(), r = d.res.size();
    return n == 0 || n == 2 || n == 2 * r || ((d.flags & kLongIspOffsets) && n == 4 * r - 2);
}

// The pointer must not be null, so callers test for an absent entry first.
bool Ranged(const ParaEntry* p) {
    return p->min == 0 && p->max > 0;
}

// Compares each pair once and refuses two entries of the same kind even when they lie apart.
bool FrameInfoDisjoint(const GDesc& d) {
    for (size_t i = 0; i < d.frameinfo.size(); ++i) {
        for (size_t j = i + 1; j < d.frameinfo.size(); ++j) {
            const FrameInfoEntry &a = d.frameinfo[i], &b = d.frameinfo[j];
            if (a.kind == b.kind) return false;
            const int32_t aEnd = a.offset + static_cast<int32_t>(FrameInfoSize(a.kind));
            const int32_t bEnd = b.offset + static_cast<int32_t>(FrameInfoSize(b.kind));
            // Ends are exclusive, so entries may touch: 8 bytes at offset 8 and an entry at 16
            // pass, since 16 < 16 is false, but an entry at 15 overlaps.
            if (a.offset < bEnd && b.offset < aEnd) return false;
        }
    }
    return true;
}

bool HasFrameInfoKind(const GDesc& d, uint16_t kind) {
    return std::any_of(d.frameinfo.begin(), d.frameinfo.end(),
                       [kind](const FrameInfoEntry& e) { return e.kind == kind; });
}

// Rules 31 to 33 check their limits only when all three entries exist; a partial set skips them.
bool HdrParasPresent(const RuleContext& c) {
    return c.Has(kHdrK) && c.Has(kHdrB) && c.Has(kHdrThreshold);
}

// One rule: true to go on, false to refuse the camera. A rule that corrects
// or refuses leaves its message in the context.
using Rule = bool (*)(RuleContext&);

// A rule's position plus one is the number reported in failedRule, so inserting or moving a rule
// renumbers those after it. The table must hold exactly kCameraRuleCount entries: with fewer, the
// rest would be null pointers that fix_camera would call.
const Rule kRules[kCameraRuleCount] = {
    /* 1 */ [](RuleContext& c) {
        const std::string& p = c.desc.pdate;
        // An absent date is accepted; otherwise only the length and the digits are tested, not
        // whether the date exists.
        return (p.empty() || ((p.size() == 6 || p.size() == 8) && AllDigits(p)))
                   ? true
                   : c.Fail("%s: bad product date", kTag);
    },
    /* 2 */
    [](RuleContext& c) {
        return SensorBits(c.desc.flags) >= 1 ? true : c.Fail("%s: sensor flag missing", kTag);
    },
    /* 3 */
    [](RuleContext& c) {
        return SensorBits(c.desc.flags) == 1 ? true : c.Fail("%s: sensor flag conflict", kTag);
    },
    /* 4 */
    [](RuleContext& c) {
        // Unlike the oem name in rule 5, the model may not be empty.
        return (!c.desc.model.empty() && PrintableText(c.desc.model))
                   ? true
                   : c.Fail("%s: bad model name", kTag);
    },
    /* 5 */
    [](RuleContext& c) {
        return PrintableText(c.desc.oem) ? true : c.Fail("%s: bad oem name", kTag);
    },
    /* 6 */
    [](RuleContext& c) {
        return (c.desc.xpixsz > 0 && c.desc.ypixsz > 0)
                   ? true
                   : c.Fail("%s: bad xpixsz = %f, ypixsz = %f", kTag, c.desc.xpixsz, c.desc.ypixsz);
    },
    /* 7 */
    [](RuleContext& c) {
        return c.desc.ioctrol <= 4 ? true : c.Fail("%s: bad ioctrol = %hhu", kTag, c.desc.ioctrol);
    },
    /* 8 */ [](RuleContext& c) { return GoodRes(c.desc) ? true : c.Fail("%s: bad res", kTag); },
    /* 9 */
    [](RuleContext& c) {
        return GoodIspOffsets(c.desc) ? true : c.Fail("%s: bad ispoffset", kTag);
    },
    /* 10 */
    [](RuleContext& c) {
        // defres is a zero-based index, so with three resolutions 0 to 2 are valid.
        return c.desc.defres < c.desc.res.size()
                   ? true
                   : c.Fail("%s: bad defres, %hhu", kTag, c.desc.defres);
    },
    /* 11 */
    [](RuleContext& c) {
        // Together with rules 7 and 13 this ties ioctrol to the external trigger: 1 to 4 with the
        // flag, exactly 0 without it.
        return (!c.Flag(kTriggerExternal) || c.desc.ioctrol != 0) ? true
                                                                  : c.Fail("%s: bad ioctrol", kTag);
    },
    /* 12 */
    [](RuleContext& c) {
        return (!c.Flag(kTriggerExternal) || c.Flag(kTriggerSoftware))
                   ? true
                   : c.Fail("%s: no trigger software", kTag);
    },
    /* 13 */
    [](RuleContext& c) {
        return (c.Flag(kTriggerExternal) || c.desc.ioctrol == 0)
                   ? true
                   : c.Fail("%s: bad ioctrol, %hhu", kTag, c.desc.ioctrol);
    },
    /* 14 */
    [](RuleContext& c) {
        // Reaches its last test only for cameras without an external trigger, as rule 12 already
        // demands the software trigger from the others.
        return (c.Flag(kTriggerExternal) || !c.Flag(kTriggerSingle) || c.Flag(kTriggerSoftware))
                   ? true
                   : c.Fail("%s: bad trigger single", kTag);
    },
    /* 15 */
    [](RuleContext& c) {
        if (!c.Mono() || c.desc.bayer == 4) return true;
        // Corrected here, ahead of rules 17 and 28, which both read the bayer value.
        c.desc.bayer = 4;
        return c.Note("%s: mono camera force bayer to MONO", kTag);
    },
    /* 16 */
    [](RuleContext& c) {
        if (!c.Mono() || !(c.desc.flags2 & 1)) return true;
        c.desc.flags2 &= ~1u;
        return c.Note("%s: mono camera force no curve", kTag);
    },
    /* 17 */
    [](RuleContext& c) {
        // The reverse of rule 15: once both have run, bayer is 4 exactly when the camera is mono.
        return (c.Mono() || c.desc.bayer != 4) ? true
                                               : c.Fail("%s: color camera use MONO bayer", kTag);
    },
    /* 18 */
    [](RuleContext& c) {
        // Rules 31 to 33 can read a default afterwards knowing that it lies within its own entry's
        // range.
        for (const ParaEntry& p : c.desc.paras)
            if (p.min > p.max || p.def < p.min || p.def > p.max)
                return c.Fail("%s: para range error, %u, [%d, %d], def = %d", kTag,
                              static_cast<unsigned>(p.id), p.min, p.max, p.def);
        return true;
    },
    /* 19 */
    [](RuleContext& c) {
        const auto& f = c.desc.roifactor;
        // Zero counts as even and passes.
        return std::all_of(f.begin(), f.end(), [](uint16_t v) { return v % 2 == 0; })
                   ? true
                   : c.Fail("%s: roifactor error, [%hu, %hu, %hu, %hu]", kTag, f[0], f[1], f[2],
                            f[3]);
    },
    /* 20 */
    [](RuleContext& c) {
        const auto& m = c.desc.roimin;
        return (m[0] % 2 == 0 && m[1] % 2 == 0)
                   ? true
                   : c.Fail("%s: roimin error, [%hu, %hu]", kTag, m[0], m[1]);
    },
    /* 21 */
    [](RuleContext& c) {
        const uint32_t b = c.desc.flashBlock;
        // The lower bound is what refuses 0, which is a multiple of 1024 too; rule 23 divides by
        // this value.
        return (b >= 1024 && b % 1024 == 0) ? true : c.Fail("%s: bad flash block, %u", kTag, b);
    },
    /* 22 */
    [](RuleContext& c) {
        return c.desc.flashLens.size() >= 3
                   ? true
                   : c.Fail("%s: mandatory flash (sensor, defect pixel, user)", kTag);
    },
    /* 23 */
    [](RuleContext& c) {
        // The remainder is safe to take because rule 21 has refused a block size of 0. With blocks
        // of 4096, a length of 8192 passes and 6144 fails.
        for (uint32_t length : c.desc.flashLens)
            if (length < c.desc.flashBlock || length % c.desc.flashBlock != 0)
                return c.Fail("%s: flash length error, %u", kTag, length);
        return true;
    },
    /* 24 */
    [](RuleContext& c) { return c.Has(kExpoTime) ? true : c.Fail("%s: missing EXPOTIME", kTag); },
    /* 25 */
    [](RuleContext& c) {
        return (!c.Flag(kVemrak) || c.Mono()) ? true : c.Fail("%s: vemrak missing flag MONO", kTag);
    },
    /* 26 */
    [](RuleContext& c) {
        return (!c.Flag(kVemrak) || !c.Flag(kCgHdr))
                   ? true
                   : c.Fail("%s: vemrak exist bad flag CGHDR", kTag);
    },
    /* 27 */
    [](RuleContext& c) {
        return (!c.Flag(kVemrak) || c.Flag(kCg)) ? true
                                                 : c.Fail("%s: vemrak missing flag CG", kTag);
    },
    /* 28 */
    [](RuleContext& c) {
        // Already true for a description that gets this far: rule 25 demanded mono, and rule 15
        // gave mono cameras bayer 4.
        return (!c.Flag(kVemrak) || c.desc.bayer == 4) ? true
                                                       : c.Fail("%s: vemrak must bayer MONO", kTag);
    },
    /* 29 */
    [](RuleContext& c) {
        return (!c.Flag(kVemrak) || !c.Has(kExpoGain)) ? true
                                                       : c.Fail("%s: exist bad EXPOGAIN", kTag);
    },
    /* 30 */
    [](RuleContext& c) {
        // With rule 29 this makes the gain entry present exactly when the vemrak flag is absent.
        return (c.Flag(kVemrak) || c.Has(kExpoGain)) ? true : c.Fail("%s: missing EXPOGAIN", kTag);
    },
    /* 31 */
    [](RuleContext& c) {
        if (!HdrParasPresent(c)) return true;
        const int32_t def = c.Para(kHdrK)->def;
        return (def >= 1 && def <= 25500) ? true : c.Fail("%s: bad hdr k def, %d", kTag, def);
    },
    /* 32 */
    [](RuleContext& c) {
        if (!HdrParasPresent(c)) return true;
        const int32_t def = c.Para(kHdrB)->def;
        return def <= 65535 ? true : c.Fail("%s: bad hdr b def, %d", kTag, def);
    },
    /* 33 */
    [](RuleContext& c) {
        if (!HdrParasPresent(c)) return true;
        const int32_t def = c.Para(kHdrThreshold)->def;
        return def <= 4094 ? true : c.Fail("%s: bad hdr threshold def, %d", kTag, def);
    },
    /* 34 */
    [](RuleContext& c) {
        const ParaEntry* p = c.Para(kFan);
        // The entry is optional. The message may read p because a null p has already taken the
        // accepting branch.
        return (!p || Ranged(p)) ? true
                                 : c.Fail("%s: para bad range, [%d, %d]", kTag, p->min, p->max);
    },
    /* 35 */
    [](RuleContext& c) {
        const ParaEntry* p = c.Para(kHeat);
        return (!p || Ranged(p)) ? true
                                 : c.Fail("%s: para bad range, [%d, %d]", kTag, p->min, p->max);
    },
    /* 36 */
    [](RuleContext& c) {
        return (c.Flag(kPreciseFrameRate) || c.Has(kSpeed)) ? true
                                                            : c.Fail("%s: speed missing", kTag);
    },
    /* 37 */
    [](RuleContext& c) {
        if (c.Flag(kPreciseFrameRate)) return true;
        const ParaEntry* p = c.Para(kSpeed);
        // Here p cannot be null: rule 36 has refused a camera that lacks both the precise frame
        // rate flag and the speed entry.
        return Ranged(p) ? true : c.Fail("%s: speed range error, [%d, %d]", kTag, p->min, p->max);
    },
    /* 38 */
    [](RuleContext& c) {
        const GDesc& d = c.desc;
        return (!c.Flag(kPreciseFrameRate) || (d.vminmargin && d.sensorclock && d.vminmax))
                   ? true
                   : c.Fail("%s: bad vminmargin(%u), sensorclock(%u) or vminmax(%u)", kTag,
                            d.vminmargin, d.sensorclock, d.vminmax);
    },
    /* 39 */
    [](RuleContext& c) {
        const ParaEntry* p = c.Para(kOverclock);
        return (!p || Ranged(p))
                   ? true
                   : c.Fail("%s: overclock range error, [%d, %d]", kTag, p->min, p->max);
    },
    /* 40 */
    [](RuleContext& c) {
        auto& info = c.desc.frameinfo;
        // Drops entries at offset 0 or below without leaving a message. It has to run before rules
        // 41 to 46, which judge only what remains.
        info.erase(std::remove_if(info.begin(), info.end(),
                                  [](const FrameInfoEntry& e) { return e.offset <= 0; }),
                   info.end());
        return true;
    },
    /* 41 */
    [](RuleContext& c) {
        const GDesc& d = c.desc;
        // The emptiness test must precede front(), since rule 40 may have removed every entry.
        return (d.tsclock > 0 || d.frameinfo.empty() || d.frameinfo.front().kind != 1)
                   ? true
                   : c.Fail("%s: bad tsclock", kTag);
    },
    /* 42 */
    [](RuleContext& c) {
        return FrameInfoDisjoint(c.desc) ? true : c.Fail("%s: bad frameinfo", kTag);
    },
    /* 43 */
    [](RuleContext& c) {
        const GDesc& d = c.desc;
        if (d.extrabytes == 0 || !c.Flag(kIspOffsets | kRaw12Pack)) return true;
        const bool wide = d.flags2 & 0x4;
        // Smallest non-zero trailer accepted when either flag is set. A trailer of 60 bytes passes
        // for a mono camera with or without the wide bit, passes for a color camera without it,
        // and fails for a color camera with it, which needs 72.
        const uint32_t least = c.Mono() ? (wide ? 56 : 24) : (wide ? 72 : 48);
        return d.extrabytes >= least
                   ? true
                   : c.Fail("%s: bad extrabytes, %d", kTag, static_cast<int>(d.extrabytes));
    },
    /* 44 */
    [](RuleContext& c) {
        const GDesc& d = c.desc;
        if (d.extrabytes == 0) return true;
        for (const FrameInfoEntry& e : d.frameinfo)
            if (int64_t{e.offset} + FrameInfoSize(e.kind) > int64_t{d.extrabytes})
                return c.Fail("%s: bad extrabytes, %d", kTag, static_cast<int>(d.extrabytes));
        return true;
    },
    /* 45 */
    [](RuleContext& c) {
        // An entry of this kind that rule 40 dropped does not count, and the same holds for rule
        // 46.
        return (!c.Has(kAePercent) || HasFrameInfoKind(c.desc, 8))
                   ? true
                   : c.Fail("%s: support aepercent, frameinfo missing meany", kTag);
    },
    /* 46 */
    [](RuleContext& c) {
        return (!c.Has(kAePercent) || HasFrameInfoKind(c.desc, 9))
                   ? true
                   : c.Fail("%s: support aepercent, frameinfo missing peaky", kTag);
    },
};

}  // namespace

CameraCheck fix_camera(GDesc& desc) {
    CameraCheck check;
    // Reports rule 8 before any rule has run, so rules 1 to 7 are not consulted and nothing is
    // corrected.
    if (desc.res.empty()) {  // gige_unpack refuses these; a direct caller gets rule 8
        check.failedRule = 8;
        check.message = "fix_camera: bad res";
        VLOG_DEBUG("%s", check.message.c_str());
        return check;
    }
    for (int i = 0; i < kCameraRuleCount; ++i) {
        // A new context for each rule keeps the note of one correction from being logged again or
        // returned as the message of a later rule.
        RuleContext context(desc);
        const bool goOn = kRules[i](context);
        if (!context.message.empty()) VLOG_DEBUG("%s", context.message.c_str());
        if (!goOn) {
            check.failedRule = i + 1;
            check.message = std::move(context.message);
            return check;
        }
    }
    // Corrections leave no trace in the result: failedRule is 0 and the message is empty, their
    // notes having gone to the log alone.
    return check;
}

bool fix_deffmt(GDesc& desc) {
    // A row allows the format only if its flag is set as well: format 2 passes with flag 0x2000
    // and otherwise has to appear in fmtList.
    for (const DefaultFormatRow& row : kDefaultFormats)
        if (row.format == desc.deffmt && (desc.flags & row.mask)) return false;
    if (std::find(desc.fmtList.begin(), desc.fmtList.end(), desc.deffmt) != desc.fmtList.end())
        return false;
    // Also reached when the format was already 0 but neither the flags nor fmtList allow it; the
    // result is true then too.
    desc.deffmt = 0;
    VLOG_DEBUG("%s: bad default pixel format, force to %hhu", "fix_deffmt",
               static_cast<unsigned char>(0));
    return true;
}

}  // namespace vandrel
