#include "uPayload.h"
#include "base/Endian.h"
#include "base/SysUtils.h"
#include "container/md5.h"
#include "container/uInstallerContract.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Room between the inflate and a digest that runs behind it: enough that neither side waits
// on the other's scheduling, little enough that the footprint stays flat. A power of two, so
// that the counters may wrap.
const size_t RingSize = 8u << 20;

size_t RingFor(uint64_t limit) {
    size_t size = 1u << 16;
    while (size < RingSize && size < limit) size <<= 1;
    return size;
}

// Feeds the first `Limit` bytes to the variant digest and passes every byte on to `out`. With a
// background job the digested bytes go through a ring that the job empties: bytes below
// `FWritten` are published, bytes below `FRead` are digested and their room free again.
class TPayloadSink : public TByteSink {
public:
    TPayloadSink(uint64_t limit, TByteSink* out, TBackgroundJob* background) : FLimit(limit), FOut(out) {
        VariantDigestInit(FContext);
        if (background && limit > 0) {
            FRing.Resize(RingFor(limit));
            // Set before the start: the job may ask for it (to pause) before Start returns.
            FBackground = background;
            if (!background->Start(DigestBehind, this)) FBackground = nullptr;
        }
    }
    ~TPayloadSink() override { EndOverlap(); }
    void Put(const uint8_t* data, size_t size) override {
        const uint64_t take = std::min<uint64_t>(size, FLimit - std::min(FLimit, FFed));
        if (take) {
            if (FBackground)
                Publish(data, static_cast<size_t>(take));
            else
                DigestUpdateLarge(FContext, data, static_cast<size_t>(take));
            FFed += take;
        }
        if (FOut && size) FOut->Put(data, size);
        if (FProgress) Tell();
    }
    bool Full() const { return !FOut && FFed >= FLimit; }
    std::string Text() {
        EndOverlap();
        TMD5Digest d;
        DigestFinal(FContext, d);
        return VariantDigestToText(d);
    }
    uint64_t Digested() const { return FFed; }
    // Progress counts stored bytes: the stream's place inside the value being read, after those
    // of the values before it.
    void Watch(const TProgress* progress, TStream* stream, uint64_t total) {
        FProgress = progress;
        FStream = stream;
        FTotal = total;
    }
    void StartValue(const TItemRecord& r) { FValue = &r; }
    void EndValue() {
        FBefore += FValue->StoredLength;
        if (FProgress) (*FProgress)(FBefore, FTotal);
    }

private:
    void Publish(const uint8_t* data, size_t size) {
        const size_t ring = FRing.Size();
        while (size) {
            const size_t written = FWritten.load(std::memory_order_relaxed);
            const size_t room = ring - (written - FRead.load(std::memory_order_acquire));
            if (!room) {
                FBackground->Pause();
                continue;
            }
            const size_t at = written & (ring - 1);
            const size_t n = std::min({size, room, ring - at});
            std::memcpy(FRing.Data() + at, data, n);
            FWritten.store(written + n, std::memory_order_release);
            data += n;
            size -= n;
        }
    }
    // The job's side: digests what is published until told to end and caught up.
    static void DigestBehind(void* self) {
        auto& sink = *static_cast<TPayloadSink*>(self);
        const size_t ring = sink.FRing.Size();
        size_t read = 0;
        for (;;) {
            const bool ending = sink.FEnding.load(std::memory_order_acquire);
            const size_t written = sink.FWritten.load(std::memory_order_acquire);
            if (read != written) {
                const size_t at = read & (ring - 1);
                const size_t n = std::min(written - read, ring - at);
                DigestUpdateLarge(sink.FContext, sink.FRing.Data() + at, n);
                read += n;
                sink.FRead.store(read, std::memory_order_release);
            } else if (ending) {
                break;
            } else {
                sink.FBackground->Pause();
            }
        }
    }
    void EndOverlap() {
        if (!FBackground) return;
        FEnding.store(true, std::memory_order_release);
        FBackground->Join();
        FBackground = nullptr;
    }
    void Tell() {
        const int64_t in = FStream->Position() - FValue->ValuePosition;
        (*FProgress)(FBefore + static_cast<uint64_t>(std::clamp<int64_t>(in, 0, FValue->StoredLength)), FTotal);
    }
    TMD5Context FContext;
    uint64_t FLimit;
    uint64_t FFed = 0;
    TByteSink* FOut;
    TBackgroundJob* FBackground = nullptr;
    TBuffer FRing;
    std::atomic<size_t> FWritten{0}, FRead{0};  // bytes published and digested, modulo 2^bits
    std::atomic<bool> FEnding{false};
    const TProgress* FProgress = nullptr;
    TStream* FStream = nullptr;
    const TItemRecord* FValue = nullptr;
    uint64_t FBefore = 0, FTotal = 0;
};

// Appends to a buffer, doubling: a large payload is moved a few times at most.
class TBufferSink : public TByteSink {
public:
    explicit TBufferSink(TBuffer* buffer) : FBuffer(buffer) {}
    void Put(const uint8_t* data, size_t size) override {
        const size_t at = FBuffer->Size();
        if (at + size > FBuffer->Capacity()) FBuffer->Reserve(std::max(at + size, FBuffer->Capacity() * 2));
        FBuffer->Resize(at + size);
        std::copy(data, data + size, FBuffer->Data() + at);
    }
private:
    TBuffer* FBuffer;
};

void StreamValue(TStream& stream, const TItemRecord& r, TPayloadSink& sink) {
    stream.SetPosition(r.ValuePosition);
    if (r.Compressed && r.StoredLength > 0) {
        InflateFromStream(stream, r.StoredLength, sink);
        return;
    }
    TBuffer chunk(std::min<uint32_t>(r.StoredLength, 1u << 20));
    for (uint32_t left = r.StoredLength; left > 0 && !sink.Full();) {
        uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(chunk.Size()));
        stream.ReadBuffer(chunk.Data(), n);
        sink.Put(chunk.Data(), n);
        left -= n;
    }
}

}  // namespace

TPayloadPlan ReadPayloadItems(TDataBlockReader& reader, TItemTypes& items) {
    items.clear();
    TPayloadPlan plan;
    TItemRecord record;
    while (reader.Next(record)) {
        if (record.Name == ItemName::Scr) {
            plan.Scr.push_back(record);
        } else {
            TItemType item;
            reader.ReadValue(record, item);
            if (record.Name == ItemName::Digest) plan.Expected.assign(reinterpret_cast<const char*>(item.Data.Data()), item.Data.Size());
            // A short length counts as absent: it does not replace an earlier one.
            if (record.Name == ItemName::DigestLength && item.Size() >= 4) plan.Mxl = GetLE32(item.Data.Data());
            items.push_back(std::move(item));
        }
        reader.SkipValue(record);
    }
    return plan;
}

TPayloadCheck StreamPayloadValues(TDataBlockReader& reader, const TPayloadPlan& plan, TByteSink* out,
                                  const TProgress* progress, TBackgroundJob* background) {
    TPayloadCheck check;
    check.Expected = plan.Expected;
    TPayloadSink sink(plan.Mxl, out, background);
    if (progress) {
        uint64_t total = 0;
        for (const TItemRecord& r : plan.Scr) total += r.StoredLength;
        sink.Watch(progress, &reader.Stream(), total);
    }
    for (const TItemRecord& r : plan.Scr) {
        if (sink.Full()) break;
        sink.StartValue(r);
        StreamValue(reader.Stream(), r, sink);
        sink.EndValue();
    }
    check.Computed = sink.Text();
    check.Length = sink.Digested();
    return check;
}

TPayloadCheck ReadPayload(TDataBlockReader& reader, TItemTypes& items, TBuffer* payload, const TProgress* progress,
                          TBackgroundJob* background) {
    const TPayloadPlan plan = ReadPayloadItems(reader, items);
    TBufferSink keep(payload);
    return StreamPayloadValues(reader, plan, payload ? &keep : nullptr, progress, background);
}
