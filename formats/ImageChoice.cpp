#include "formats/ImageChoice.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace formats {
namespace {

constexpr uint8_t kOpaqueFrom = 128;

thread_local uint64_t pixels_compared = 0;

// A pixel as import sees it: transparent ones are all alike.
uint32_t Canonical(const uint8_t* p) {
    if (p[3] < kOpaqueFrom) return 0;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const uint8_t* PixelAt(const RgbaImage& image, int x, int y) {
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}

uint64_t Digest(const std::vector<uint32_t>& pixels) {
    uint64_t hash = 1469598103934665603ull;
    for (const uint32_t p : pixels) {
        hash ^= p;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<uint32_t> CanonicalPixels(const RgbaImage& image) {
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = Canonical(&image.rgba[i * 4]);
    return pixels;
}

// The image reduced k times when it is made of k x k blocks of one pixel
// each; empty when it is not.
std::vector<uint32_t> Reduced(const RgbaImage& big, const std::vector<uint32_t>& pixels, int k) {
    const int width = big.width / k, height = big.height / k;
    std::vector<uint32_t> reduced(size_t(width) * size_t(height));
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(big.width) + size_t(x)];
            uint32_t& r = reduced[size_t(y / k) * size_t(width) + size_t(x / k)];
            ++pixels_compared;
            if (x % k == 0 && y % k == 0) {
                r = p;
            } else if (r != p) {
                return {};
            }
        }
    }
    return reduced;
}

struct Candidate {
    const RgbaImage* image = nullptr;
    std::vector<uint32_t> pixels;
    uint64_t digest = 0;
    size_t root = 0;  // the candidate it counts as (itself when original)
    int Nominal() const {
        return image->nominal > 0 ? image->nominal : std::max(image->width, image->height);
    }
};

// Finds, for each candidate, the smaller one it is an enlargement of.
void FindEnlargements(std::vector<Candidate>* all) {
    std::vector<Candidate>& c = *all;
    std::vector<size_t> order(c.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return long(c[a].image->width) * c[a].image->height <
               long(c[b].image->width) * c[b].image->height;
    });
    for (size_t bi = 0; bi < order.size(); ++bi) {
        Candidate& big = c[order[bi]];
        const int bw = big.image->width, bh = big.image->height;
        // Each factor k once: the smaller sizes this one is k times.
        std::vector<int> tried;
        for (size_t si = 0; si < bi && big.root == order[bi]; ++si) {
            const Candidate& small = c[order[si]];
            const int sw = small.image->width, sh = small.image->height;
            if (sw <= 0 || sh <= 0 || bw % sw != 0 || bh % sh != 0) continue;
            const int k = bw / sw;
            if (k < 2 || bh != k * sh || std::count(tried.begin(), tried.end(), k) != 0) continue;
            tried.push_back(k);
            const std::vector<uint32_t> reduced = Reduced(*big.image, big.pixels, k);
            if (reduced.empty()) continue;
            const uint64_t digest = Digest(reduced);
            for (size_t ti = 0; ti < bi; ++ti) {
                const Candidate& other = c[order[ti]];
                if (other.image->width != sw || other.image->height != sh ||
                    other.digest != digest) {
                    continue;
                }
                pixels_compared += reduced.size();
                if (other.pixels == reduced) {
                    big.root = other.root;
                    break;
                }
            }
        }
    }
}

struct DrawnSize {
    bool drawn = false;
    int width = 0, height = 0;
};

DrawnSize Drawn(const RgbaImage& image) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (PixelAt(image, x, y)[3] < kOpaqueFrom) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {true, right - left + 1, bottom - top + 1};
}

}  // namespace

int ChooseSize(const std::vector<const RgbaImage*>& candidates, int preferred_size,
               std::string* reason) {
    pixels_compared = 0;
    std::vector<Candidate> c(candidates.size());
    for (size_t i = 0; i < c.size(); ++i) {
        c[i].image = candidates[i];
        c[i].pixels = CanonicalPixels(*candidates[i]);
        c[i].digest = Digest(c[i].pixels);
        c[i].root = i;
    }
    FindEnlargements(&c);
    // Originals in order of their nominal size's distance from the size
    // asked for, the smaller first on a tie, then the larger image first.
    std::vector<size_t> order;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i].root == i) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int da = std::abs(c[a].Nominal() - preferred_size);
        const int db = std::abs(c[b].Nominal() - preferred_size);
        if (da != db) return da < db;
        if (c[a].Nominal() != c[b].Nominal()) return c[a].Nominal() < c[b].Nominal();
        return long(c[a].image->width) * c[a].image->height >
               long(c[b].image->width) * c[b].image->height;
    });
    bool any_drawn = false;
    for (const size_t i : order) {
        const DrawnSize drawn = Drawn(*c[i].image);
        if (!drawn.drawn) continue;
        any_drawn = true;
        if (drawn.width <= kMaxCursorSide && drawn.height <= kMaxCursorSide) return int(i);
    }
    if (any_drawn) {
        *reason = "the image is larger than 48 x 48 after trimming its transparent border";
        return -1;
    }
    // An animation may begin with an empty frame: the size then goes by the
    // nominal size alone, and the frames decide whether anything is drawn.
    return int(order[0]);
}

uint64_t LastChoicePixelsCompared() { return pixels_compared; }

}  // namespace formats
