/*
 * Moves both captures to their first paired frames and streams them in bands: worker threads
 * measure each band and add its figures to a total for its frame, and once a frame's bands are all
 * worked its total goes into the summary and to the caller. The workers share those totals under
 * one lock; the summary needs none, because stream_bands finishes frames one at a time and in
 * order. The captures' lengths, and what had no partner, are worked out only after the stream has
 * ended.
 */
#include "compare_captures.h"

#include <atomic>
#include <mutex>

#include "frame_bands.h"
#include "measures/ssim.h"

bool compare_captures(capture& a, const frame_layout& la, capture& b, const frame_layout& lb,
                      const capture_comparison& how, const compared_frame& each, compared_captures& out,
                      std::string& why) {
    out = compared_captures();
    const frame_pairing pairing = pair_frames(how.first, how.last, how.offset);
    bool streamed = true;
    // With a first pair at A's frame 5 and offset 2, A skips 4 frames and B 6. A skip that fails
    // without a read error in either capture leaves streamed true.
    if (pairing.any &&
        (!skip_frames(a, la, pairing.first - 1) || !skip_frames(b, lb, pairing.first + how.offset - 1)))
        streamed = a.error == 0 && b.error == 0;
    // Each band's figures go to its frame's; a frame done is handed over.
    frame_difference sums[band_frame_slots];
    for (frame_difference& d : sums) d = no_difference(la, lb);
    std::mutex sums_lock;
    std::atomic<bool> ended(false);
    const band_work work = [&](const frame_band& band) {
        if (ended.load(std::memory_order_relaxed)) return false;
        frame_difference d = no_difference(la, lb);
        if (!add_band_difference(band.bands[0], band.bands[1], how.region, *how.matrix, d)) return false;
        if (how.ssim && !add_band_ssim(band.bands[0], band.bands[1], how.region, d.ssim)) return false;
        std::lock_guard<std::mutex> lock(sums_lock);
        add_difference(sums[band.slot], d);
        return true;
    };
    const frame_done done = [&](long long frame, int slot, const size_t*) {
        // Bands already being worked can still complete a frame after the caller ended the
        // comparison; it must not be handed over.
        if (ended.load()) return;
        frame_difference d;
        {
            std::lock_guard<std::mutex> lock(sums_lock);
            d = sums[slot];
            // Cleared before done returns, since only then may stream_bands give this slot to a
            // later frame, whose bands must add to zero.
            sums[slot] = no_difference(la, lb);
        }
        d.with_ssim = how.ssim;
        const long long n = pairing.first + frame;
        add_to_summary(out.summary, n, d);
        if (!each(n, d, out.summary)) ended.store(true);
    };
    capture* const both[2] = {&a, &b};
    const frame_layout* const layouts[2] = {&la, &lb};
    if (streamed && pairing.any &&
        !stream_bands(both, layouts, 2, common_depth(la, lb), pairing.frames, how.ssim ? ssim_rows_before(la) : 0, work,
                      done)) {
        streamed = false;
        // Read errors stay in their capture, and an end asked for by the caller also makes
        // stream_bands return false, so both are ruled out before memory is blamed.
        if (a.error == 0 && b.error == 0 && !ended.load()) why = "out of memory";
    }
    if (ended.load()) return false;
    // What the frames left uncompared say: each capture's length, and the
    // frames in the range asked for that had no partner.
    out.frames_a = frames_of(a, la);
    out.frames_b = frames_of(b, lb);
    if (a.size >= 0) frames_in_file(la, a.size, &out.whole_a);
    if (b.size >= 0) frames_in_file(lb, b.size, &out.whole_b);
    out.unpaired = frames_without_partner(out.frames_a, out.frames_b, how.first, how.last, how.offset,
                                          out.summary.frames);
    out.missing = frames_missing_at_end(out.frames_a, out.frames_b, pairing.first, how.last, how.offset,
                                        out.summary.frames);
    return streamed;
}

std::string compared_captures_json(const compared_captures& c, long long offset) {
    return summary_json(c.summary, c.frames_a, c.frames_b, captures_json(c.whole_a, c.whole_b, offset, c.unpaired, c.missing));
}

bool incomplete(const compared_captures& c) {
    return !c.summary.cut_short.empty() || c.missing.a > 0 || c.missing.b > 0;
}

// One cut frame, 3, and missing.b = 2 give "1 frame was cut short (frame 3): only what arrived in
// both is compared; B ends 2 frames before A", with the names put in.
std::string incompleteness(const compared_captures& c, const std::string& name_a, const std::string& name_b) {
    std::string out;
    const auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    const std::vector<long long>& cut = c.summary.cut_short;
    if (!cut.empty())
        add(std::to_string(cut.size()) + (cut.size() == 1 ? " frame was" : " frames were") + " cut short (frame " +
            std::to_string(cut.front()) + (cut.size() > 1 ? " and after" : "") +
            "): only what arrived in both is compared");
    const auto ends = [&](long long frames, const std::string& shorter, const std::string& longer) {
        if (frames > 0)
            add(shorter + " ends " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " before " + longer);
    };
    ends(c.missing.b, name_b, name_a);
    ends(c.missing.a, name_a, name_b);
    return out;
}
