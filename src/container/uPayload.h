// The installer's payload: every screensaver value of a block (ItemName::Scr), in stored order, is
// the screensaver; a later expected digest text (ItemName::Digest) or digested length
// (ItemName::DigestLength, four bytes or absent) wins; the variant digest of the first
// min(length, size) bytes must equal the expected text. The values are streamed from the block
// through inflate into the digest and on to their destination in pieces: memory stays flat
// whatever the payload's size.
#pragma once
#include "base/BackgroundJob.h"
#include "base/Progress.h"
#include "container/uExeAdder.h"
#include "container/uZLib.h"
#include <string>
#include <vector>

struct TPayloadCheck {
    std::string Expected;  // the expected digest text
    std::string Computed;  // the variant digest text
    uint64_t Length = 0;   // bytes digested
    bool Ok() const { return Computed == Expected; }
};

// Every item of the block but the screensaver values, and where those are.
struct TPayloadPlan {
    std::vector<TItemRecord> Scr;
    uint32_t Mxl = 0;
    std::string Expected;
};
TPayloadPlan ReadPayloadItems(TDataBlockReader& reader, TItemTypes& items);

// Streams the screensaver values: the digested length into the digest, and every byte to `out`
// when given (without it, reading ends once the digested length is reached). Raises what the
// container reader or inflate raises for a damaged value, and what `out` raises.
// `progress`, when given, hears how many of the payload's stored bytes have been read.
// `background`, when given, runs the digest behind the inflate through a ring of fixed size.
TPayloadCheck StreamPayloadValues(TDataBlockReader& reader, const TPayloadPlan& plan, TByteSink* out,
                                  const TProgress* progress = nullptr, TBackgroundJob* background = nullptr);

// Both steps for a caller that wants the screensaver in memory (the authoring tool, tests); pass
// nullptr to only digest it.
TPayloadCheck ReadPayload(TDataBlockReader& reader, TItemTypes& items, TBuffer* payload,
                          const TProgress* progress = nullptr, TBackgroundJob* background = nullptr);
