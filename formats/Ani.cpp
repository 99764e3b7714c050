// The .ANI reader walks the RIFF chunks once, checking every size against
// the bytes that are there; the frames are decoded as .CUR files only after
// the whole structure has been found sound, the first frame's every entry
// and of the others only the entries of the size chosen, so the work and
// memory stay in proportion to the file.
#include "formats/Ani.h"

#include <algorithm>
#include <cstring>

#include "formats/Cur.h"
#include "formats/ImageChoice.h"

namespace formats {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kAnihBytes = 36;
constexpr uint32_t kIconFrames = 1, kSequenced = 2;

// Puts the value together byte by byte, so neither the alignment of the data nor the byte order of
// the machine matters. Nothing is checked here: the caller has made sure that four bytes from `at`
// are there.
uint32_t U32(ByteView b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
void Put32(Bytes* out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    out->resize(out->size() + 4);
    std::memcpy(out->data() + out->size() - 4, bytes, 4);
}
void PutId(Bytes* out, const char* id) {
    out->resize(out->size() + 4);
    std::memcpy(out->data() + out->size() - 4, id, 4);
}
bool IdIs(ByteView b, size_t at, const char* id) { return std::memcmp(&b[at], id, 4) == 0; }

// What ReadChunk gathers in one pass and Steps then judges, so the chunks may come in any order.
// The icons are views into the file's bytes, which must outlive this. has_rates is kept apart from
// an empty `rates`: without the chunk the header's rate serves every step, while a chunk that is
// too short is an error.
struct AniParts {
    bool has_anih = false;
    uint32_t frames = 0, steps = 0, rate = 0, flags = 0;
    std::vector<uint32_t> rates, sequence;
    bool has_rates = false, has_sequence = false;
    std::vector<ByteView> icons;
};

// The 32-bit values of a "rate" or "seq " chunk.
std::vector<uint32_t> Values(ByteView data) {
    std::vector<uint32_t> values;
    for (size_t at = 0; at + 4 <= data.size(); at += 4) values.push_back(U32(data, at));
    return values;
}

// The chunks of a list (from `at` to `end`): calls take(id_at, data) for
// each; false with the reason when a size runs past the end.
template <typename Take>
bool WalkChunks(ByteView bytes, size_t at, size_t end, Take take, std::string* reason) {
    // Fewer than eight bytes left over cannot hold a header and end the walk without an error.
    while (at + kChunkHeaderBytes <= end) {
        const uint64_t size = U32(bytes, at + 4);
        const size_t data = at + kChunkHeaderBytes;
        // The loop condition keeps `data` at or below `end`, so the subtraction cannot wrap;
        // adding the size to the offset instead could overflow where size_t has 32 bits.
        if (size > end - data) {
            *reason = "a chunk's size runs past the end of the file";
            return false;
        }
        // A refusal by take ends the walk, and take has set the reason itself.
        if (!take(at, bytes.subspan(data, size_t(size)))) return false;
        // Data of odd length is followed by a padding byte that its size leaves out: 5 bytes
        // starting at 20 put the next chunk at 26. If that byte is missing at the very end, `at`
        // passes `end` by one and the loop stops.
        at = data + size_t(size) + (size & 1);
    }
    return true;
}

bool ReadFramList(ByteView bytes, ByteView list, AniParts* parts, std::string* reason) {
    // The list is a view into the same bytes, so the pointer difference is its offset in the file,
    // which WalkChunks and IdIs count from. The four bytes skipped after it are the list's type.
    const size_t base = size_t(list.data() - bytes.data());
    return WalkChunks(
        bytes, base + 4, base + list.size(),
        [&](size_t id_at, ByteView data) {
            if (IdIs(bytes, id_at, "LIST") || IdIs(bytes, id_at, "RIFF")) {
                *reason = "a list inside a list, deeper than the format allows";
                return false;
            }
            if (IdIs(bytes, id_at, "icon")) {
                // Icons of several "fram" lists add up in the same vector, so the limit holds for
                // the whole file.
                if (parts->icons.size() == size_t(kMaxFrames)) {
                    *reason = "the file holds more than 64 frames";
                    return false;
                }
                parts->icons.push_back(data);
            }
            return true;
        },
        reason);
}

bool ReadChunk(ByteView bytes, size_t id_at, ByteView data, AniParts* parts, std::string* reason) {
    if (IdIs(bytes, id_at, "anih")) {
        // A longer header is accepted and its extra bytes ignored; a shorter one would let the
        // reads below run past the data.
        if (data.size() < kAnihBytes) {
            *reason = "the anih header is cut short";
            return false;
        }
        parts->has_anih = true;
        parts->frames = U32(data, 4);
        parts->steps = U32(data, 8);
        parts->rate = U32(data, 28);
        parts->flags = U32(data, 32);
    } else if (IdIs(bytes, id_at, "rate")) {
        parts->has_rates = true;
        // Keeps at most one value more than the frame limit: 260 bytes, 65 values. That bounds the
        // memory for a huge chunk, yet a sequence that is too long still shows itself as such to
        // Steps.
        parts->rates = Values(data.first(std::min<size_t>(data.size(), 4 * kMaxFrames + 4)));
    } else if (IdIs(bytes, id_at, "seq ")) {
        parts->has_sequence = true;
        parts->sequence = Values(data.first(std::min<size_t>(data.size(), 4 * kMaxFrames + 4)));
    } else if (IdIs(bytes, id_at, "RIFF")) {
        *reason = "a RIFF file inside the file, deeper than the format allows";
        return false;
    } else if (IdIs(bytes, id_at, "LIST")) {
        if (data.size() < 4) {
            *reason = "a list without its type";
            return false;
        }
        if (IdIs(data, 0, "fram")) return ReadFramList(bytes, data, parts, reason);
        // Any other list (INFO) is passed over, but it holds no list either.
        const size_t base = size_t(data.data() - bytes.data());
        // Walked only to check the chunk sizes and to find nested lists; nothing of the content is
        // kept.
        return WalkChunks(
            bytes, base + 4, base + data.size(),
            [&](size_t inner, ByteView) {
                if (!IdIs(bytes, inner, "LIST") && !IdIs(bytes, inner, "RIFF")) return true;
                *reason = "a list inside a list, deeper than the format allows";
                return false;
            },
            reason);
    }
    return true;
}

// The frame number and delay of every step, from the parts found.
bool Steps(const AniParts& parts, std::vector<uint32_t>* order, std::vector<int>* delays,
           std::string* reason) {
    if (!parts.has_anih) {
        *reason = "the file has no anih header";
        return false;
    }
    if ((parts.flags & kIconFrames) == 0) {
        *reason = "the frames are raw bitmaps, not icon or cursor files";
        return false;
    }
    if (parts.icons.empty() || parts.frames == 0) {
        *reason = "the file holds no frame";
        return false;
    }
    if (parts.frames > uint32_t(kMaxFrames)) {
        *reason = "the file declares more than 64 frames";
        return false;
    }
    // Spare icons are tolerated, missing ones are not. Together with the check of each step's
    // frame number below, this keeps every index into parts.icons valid.
    if (parts.icons.size() < parts.frames) {
        *reason = "the file declares " + std::to_string(parts.frames) + " frames and holds " +
                  std::to_string(parts.icons.size());
        return false;
    }
    // The order counts only when both the chunk and its flag are there; otherwise each declared
    // frame is one step. The number of steps comes from the sequence or the frame count, not from
    // the header's step count.
    const bool sequenced = parts.has_sequence && (parts.flags & kSequenced) != 0;
    const uint32_t steps = sequenced ? uint32_t(parts.sequence.size()) : parts.frames;
    if (steps == 0 || steps > uint32_t(kMaxFrames)) {
        *reason = steps == 0 ? "the sequence has no step" : "the sequence has more than 64 steps";
        return false;
    }
    // With two frames, the sequence 0, 1, 0 and the rates 6, 6, 12, the order becomes 0, 1, 0 and
    // the delays 100, 100 and 200 ms before ClampDelay.
    for (uint32_t s = 0; s < steps; ++s) {
        const uint32_t frame = sequenced ? parts.sequence[s] : s;
        if (frame >= parts.frames) {
            *reason = "step " + std::to_string(s + 1) + " names frame " + std::to_string(frame) +
                      " of " + std::to_string(parts.frames);
            return false;
        }
        // A rate chunk replaces the header's rate altogether. A step past its end gets 0 and is
        // refused below, with no return to the header's value.
        const uint32_t jiffies =
            parts.has_rates ? (s < parts.rates.size() ? parts.rates[s] : 0) : parts.rate;
        if (jiffies == 0) {
            *reason = parts.has_rates && s >= parts.rates.size()
                          ? "the rate chunk has fewer delays than the steps"
                          : "a delay of 0";
            return false;
        }
        order->push_back(frame);
        // The cap keeps the cast to int positive and the multiplication by 1000 in AniDelayMs
        // within a 32-bit long.
        delays->push_back(AniDelayMs(int(std::min<uint32_t>(jiffies, 1u << 20))));
    }
    return true;
}

bool ReadParts(ByteView bytes, AniParts* parts, std::string* reason) {
    if (!IsAni(bytes)) {
        *reason = "not an animated cursor file";
        return false;
    }
    const uint64_t riff_size = U32(bytes, 4);
    // The RIFF size counts the form type, hence at least 4, but not the eight bytes before it.
    // IsAni has ensured 12 bytes, so the subtraction cannot wrap. Bytes after the RIFF's end are
    // left unread.
    if (riff_size < 4 || riff_size > bytes.size() - kChunkHeaderBytes) {
        *reason = "the RIFF size runs past the end of the file";
        return false;
    }
    return WalkChunks(
        bytes, 12, kChunkHeaderBytes + size_t(riff_size),
        [&](size_t id_at, ByteView data) { return ReadChunk(bytes, id_at, data, parts, reason); },
        reason);
}

}  // namespace

bool IsAni(ByteView bytes) {
    return bytes.size() >= 12 && IdIs(bytes, 0, "RIFF") && IdIs(bytes, 8, "ACON");
}

// Rounds to the nearest jiffy: 100 ms give 6500 / 1000 = 6. A delay of 5 ms would round to 0,
// which the reader refuses, so it is raised to 1.
int AniJiffies(int delay_ms) { return std::max(1, (delay_ms * 60 + 500) / 1000); }
// Rounds to the nearest millisecond: 7 jiffies give 7030 / 60 = 117 ms, and AniJiffies turns 117
// back into 7.
int AniDelayMs(int jiffies) { return ClampDelay((long(jiffies) * 1000 + 30) / 60); }

bool ImportAni(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               int preferred_size, Cursor* cursor, std::string* reason) {
    AniParts parts;
    std::vector<uint32_t> order;
    std::vector<int> delays;
    // Once Steps succeeds there is at least one step and every frame number has an icon, so
    // order[0] and the lookups below need no further check.
    if (!ReadParts(bytes, &parts, reason) || !Steps(parts, &order, &delays, reason)) return false;
    // The size is chosen from the first step's frame, every entry of it.
    CurDecodeOptions options;
    options.palette = &palette;
    std::vector<RgbaImage> first;
    if (!DecodeCur(parts.icons[order[0]], options, &first, reason)) {
        *reason = "frame " + std::to_string(order[0] + 1) + ": " + *reason;
        return false;
    }
    // These point into `first`, which must stay as it is while they are used.
    std::vector<const RgbaImage*> candidates;
    for (const RgbaImage& image : first) candidates.push_back(&image);
    const int pick = ChooseSize(candidates, preferred_size, reason);
    if (pick < 0) return false;
    // The other frames' entries are matched by the size their directory
    // gives, as the first frame's directory gives it for the entry taken.
    const ByteView icon = parts.icons[order[0]];
    // The directory follows a 6-byte header with 16 bytes per entry, width and height first, where
    // 0 stands for 256. Pick 2 reads at 38. This relies on the decoded images standing in
    // directory order, one for each entry.
    const size_t entry = 6 + size_t(pick) * 16;
    options.width = icon[entry] == 0 ? 256 : icon[entry];
    options.height = icon[entry + 1] == 0 ? 256 : icon[entry + 1];
    // Every frame at that size, decoded once however many steps show it.
    std::vector<std::vector<RgbaImage>> decoded(parts.frames);
    std::vector<RgbaImage> frames;
    for (size_t s = 0; s < order.size(); ++s) {
        // An empty slot means the frame is not decoded yet. A decode that yields no image is
        // refused below, so a filled slot always has an images[0].
        std::vector<RgbaImage>& images = decoded[order[s]];
        if (images.empty()) {
            if (!DecodeCur(parts.icons[order[s]], options, &images, reason)) {
                *reason = "frame " + std::to_string(order[s] + 1) + ": " + *reason;
                return false;
            }
            if (images.empty()) {
                *reason = "frame " + std::to_string(order[s] + 1) + " has no image of " +
                          std::to_string(options.width) + " x " + std::to_string(options.height);
                return false;
            }
        }
        // Copied, not moved: another step may show the same frame with a different delay.
        frames.push_back(images[0]);
        frames.back().delay_ms = delays[s];
    }
    return FramesToCursor(frames, palette, hot_spot, cursor, reason);
}

// Builds from the inside out, because each size is written before its data: the icons first, then
// the body, then the RIFF header. `out` is left alone until everything has succeeded.
bool ExportAni(const Cursor& cursor, const Palette& palette, Bytes* out, std::string* reason) {
    if (cursor.frames.empty() || cursor.frames.size() > size_t(kMaxFrames)) {
        *reason = "an animated cursor has 1 to 64 frames";
        return false;
    }
    Bytes list;
    PutId(&list, "fram");
    for (size_t f = 0; f < cursor.frames.size(); ++f) {
        Bytes icon;
        if (!EncodeIndexedCur(FrameImage(cursor, f), palette, &icon, reason)) return false;
        PutId(&list, "icon");
        // The chunk's own size leaves out the padding byte, while the list's size includes it.
        Put32(&list, uint32_t(icon.size()));
        list.insert(list.end(), icon.begin(), icon.end());
        if (icon.size() % 2 != 0) list.push_back(0);
    }
    const auto frames = uint32_t(cursor.frames.size());
    Bytes body;
    PutId(&body, "ACON");
    PutId(&body, "anih");
    Put32(&body, kAnihBytes);
    // Nine values make the 36 bytes. The frame count stands twice because every frame is one step,
    // so no "seq " chunk is written and its flag stays clear. The default delay is the first
    // frame's; the rate chunk holds the delay of each.
    for (const uint32_t value :
         {uint32_t(kAnihBytes), frames, frames, uint32_t(cursor.width), uint32_t(cursor.height), 8u,
          1u, uint32_t(AniJiffies(cursor.frames[0].delay_ms)), kIconFrames}) {
        Put32(&body, value);
    }
    PutId(&body, "rate");
    Put32(&body, frames * 4);
    for (const CursorFrame& frame : cursor.frames)
        Put32(&body, uint32_t(AniJiffies(frame.delay_ms)));
    PutId(&body, "LIST");
    Put32(&body, uint32_t(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    out->clear();
    PutId(out, "RIFF");
    // Counts "ACON" and the chunks but not this header, as ReadParts expects. Every chunk in the
    // body has an even length, so no padding is needed here.
    Put32(out, uint32_t(body.size()));
    out->insert(out->end(), body.begin(), body.end());
    return true;
}

}  // namespace formats
