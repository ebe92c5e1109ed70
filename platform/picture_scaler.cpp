// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass picture: palette, widening and the smooth step in one go, row by row, the mixed
// colours from tables.
#include "platform/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace {

// The picture is 4:3 whatever the mode: the 640 x 200 mode filled a monitor of its time too.
constexpr int aspectX = 4;
constexpr int aspectY = 3;

// Two pixels mixed channel by channel, the second by weight/256; two channels a multiply.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
    const auto w = static_cast<std::uint32_t>(weight);
    const std::uint32_t v = 256 - w;
    const std::uint32_t lo = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const std::uint32_t hi = ((((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    return lo | (hi << 8);
}

// A surface row whose every pixel comes out `multiple` times.
template <int multiple>
void widenWhole(const std::uint8_t* row, int width, const std::array<std::uint32_t, 16>& colours, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t c = colours[row[x] & 15];
        for (int i = 0; i < multiple; ++i) *out++ = c;
    }
}

void addRow(std::vector<RowSpan>& spans, int row) {
    if (!spans.empty() && spans.back().last + 1 == row) {
        spans.back().last = row;
    } else {
        spans.push_back({row, row});
    }
}

}  // namespace

PictureLayout pictureLayout(int outputWidth, int outputHeight, int surfaceWidth, int surfaceHeight) {
    PictureLayout l;
    if (outputWidth <= 0 || outputHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return l;
    l.width = std::min(outputWidth, outputHeight * aspectX / aspectY);
    l.height = std::min(outputHeight, (l.width * aspectY + aspectX / 2) / aspectX);
    l.x = (outputWidth - l.width) / 2;
    l.y = (outputHeight - l.height) / 2;
    l.multipleX = std::max(1, (l.width + surfaceWidth - 1) / surfaceWidth);
    l.multipleY = std::max(1, (l.height + surfaceHeight - 1) / surfaceHeight);
    return l;
}

std::vector<PictureScaler::Sample> PictureScaler::samples(int count, int multiple, int length) {
    std::vector<Sample> s(static_cast<std::size_t>(std::max(0, length)));
    if (count <= 0 || multiple <= 0) return s;
    const std::int64_t up = static_cast<std::int64_t>(count) * multiple;
    for (int i = 0; i < length; ++i) {
        Sample& out = s[static_cast<std::size_t>(i)];
        if (up == length) {
            out.from = i / multiple;
            continue;
        }
        // The centre of output pixel i on the scaled-up picture, in 256ths of its pixels,
        // between the centres of the two pixels it falls between.
        const std::int64_t at = std::max<std::int64_t>(0, (2 * i + 1) * up * 256 / (2 * std::int64_t{length}) - 128);
        const std::int64_t left = at >> 8;
        const int weight = static_cast<int>(at & 255);
        if (left >= up - 1) {
            out.from = count - 1;
            continue;
        }
        out.from = static_cast<int>(left / multiple);
        // Both pixels scaled up from the same surface pixel: no mix.
        out.weight = (left + 1) / multiple == out.from ? 0 : weight;
    }
    return s;
}

void PictureScaler::layOut(int outW, int outH, int width, int height) {
    outW_ = outW;
    outH_ = outH;
    width_ = width;
    height_ = height;
    layout_ = pictureLayout(outW, outH, width, height);
    columns_ = samples(width, layout_.multipleX, layout_.width);
    rows_ = samples(height, layout_.multipleY, layout_.height);
    wholeColumns_ = width * layout_.multipleX == layout_.width;
    pairs_.assign(static_cast<std::size_t>(width), 0);
    shown_.clear();
}

// The tables of every weight the columns and rows use, and each column's place in them; made
// again whenever the colours or the size change (a few hundred entries each time, where a
// picture is a million pixels).
void PictureScaler::makeTables() {
    std::array<bool, 256> used{};
    used[0] = true;
    for (const Sample& s : columns_) used[static_cast<std::size_t>(s.weight)] = true;
    for (const Sample& s : rows_) used[static_cast<std::size_t>(s.weight)] = true;
    tables_.clear();
    tableAt_.fill(0);
    for (int w = 0; w < 256; ++w) {
        if (!used[static_cast<std::size_t>(w)]) continue;
        tableAt_[static_cast<std::size_t>(w)] = tables_.size();
        for (int p = 0; p < 256; ++p) {
            const std::uint32_t a = colours_[static_cast<std::size_t>(p >> 4)];
            tables_.push_back(w == 0 ? a : mix(a, colours_[static_cast<std::size_t>(p & 15)], w));
        }
    }
    columnFrom_.resize(columns_.size());
    columnTable_.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columnFrom_[i] = columns_[i].from;
        columnTable_[i] = static_cast<int>(tableAt_[static_cast<std::size_t>(columns_[i].weight)]);
    }
}

void PictureScaler::widen(const std::uint8_t* row, std::uint32_t* out) {
    if (wholeColumns_) {
        switch (layout_.multipleX) {
            case 1: widenWhole<1>(row, width_, colours_, out); return;
            case 2: widenWhole<2>(row, width_, colours_, out); return;
            case 3: widenWhole<3>(row, width_, colours_, out); return;
            case 4: widenWhole<4>(row, width_, colours_, out); return;
            default:
                for (int x = 0; x < width_; ++x) {
                    const std::uint32_t c = colours_[row[x] & 15];
                    for (int i = 0; i < layout_.multipleX; ++i) *out++ = c;
                }
                return;
        }
    }
    // Each surface pixel with its right neighbour (the last with itself, which only an unmixed
    // column reads), then each output column from its weight's table.
    const auto w = static_cast<std::size_t>(width_);
    for (std::size_t x = 0; x + 1 < w; ++x)
        pairs_[x] = static_cast<std::uint8_t>((row[x] & 15) << 4 | (row[x + 1] & 15));
    pairs_[w - 1] = static_cast<std::uint8_t>((row[w - 1] & 15) << 4 | (row[w - 1] & 15));
    const std::uint32_t* t = tables_.data();
    const int* from = columnFrom_.data();
    const int* at = columnTable_.data();
    const std::uint8_t* p = pairs_.data();
    const std::size_t n = columnFrom_.size();
    for (std::size_t i = 0; i < n; ++i) out[i] = t[static_cast<std::size_t>(at[i]) + p[from[i]]];
}

// An output row between surface rows `upper` and `lower`, the lower by weight/256. As the two
// steps it stands for, each row is first mixed across its columns and then the two rows mixed:
// where the column shows one surface column that is one lookup of the pair above each other.
void PictureScaler::mixRows(const std::uint8_t* upper, const std::uint8_t* lower, int weight, std::uint32_t* out) {
    const std::uint32_t* t = tables_.data();
    const std::uint32_t* down = table(weight);
    const std::size_t n = columnFrom_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int f = columnFrom_[i];
        const int at = columnTable_[i];
        if (at == 0) {
            out[i] = down[(upper[f] & 15) << 4 | (lower[f] & 15)];
        } else {
            const std::uint32_t a =
                t[static_cast<std::size_t>(at) + static_cast<std::size_t>((upper[f] & 15) << 4 | (upper[f + 1] & 15))];
            const std::uint32_t b =
                t[static_cast<std::size_t>(at) + static_cast<std::size_t>((lower[f] & 15) << 4 | (lower[f + 1] & 15))];
            out[i] = mix(a, b, weight);
        }
    }
}

void PictureScaler::draw(const std::uint8_t* surface, int width, int height, const OutputPixels& out,
                         const std::array<std::uint32_t, 16>& colours, bool everything, std::vector<RowSpan>& written) {
    written.clear();
    if (!surface || !out.pixels || width <= 0 || height <= 0 || out.width <= 0 || out.height <= 0) return;
    bool remake = colours != colours_;
    if (out.width != outW_ || out.height != outH_ || width != width_ || height != height_) {
        layOut(out.width, out.height, width, height);
        remake = true;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (remake) {
        everything = true;
        colours_ = colours;
        makeTables();
    }
    if (shown_.size() != bytes) everything = true;
    changed_.assign(static_cast<std::size_t>(height), everything ? 1 : 0);
    if (everything) {
        shown_.assign(surface, surface + bytes);
        for (int y = 0; y < out.height; ++y)
            std::fill_n(out.pixels + static_cast<std::size_t>(y) * out.pitch, out.width, 0u);
        written.push_back({0, out.height - 1});
    } else {
        bool any = false;
        for (int y = 0; y < height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            if (std::memcmp(surface + at, shown_.data() + at, static_cast<std::size_t>(width)) == 0) continue;
            std::memcpy(shown_.data() + at, surface + at, static_cast<std::size_t>(width));
            changed_[static_cast<std::size_t>(y)] = 1;
            any = true;
        }
        if (!any) return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layout_.width) * sizeof(std::uint32_t);
    std::uint32_t* previous = nullptr;  // the output row just written, if it showed one surface row
    for (int oy = 0; oy < layout_.height; ++oy) {
        const Sample s = rows_[static_cast<std::size_t>(oy)];
        const bool need = changed_[static_cast<std::size_t>(s.from)] ||
                          (s.weight != 0 && changed_[static_cast<std::size_t>(s.from + 1)]);
        if (!need) {
            previous = nullptr;
            continue;
        }
        std::uint32_t* dst =
            out.pixels + static_cast<std::size_t>(layout_.y + oy) * out.pitch + static_cast<std::size_t>(layout_.x);
        if (s.weight == 0) {
            const bool same = previous && rows_[static_cast<std::size_t>(oy - 1)].from == s.from;
            if (same) {
                std::memcpy(dst, previous, rowBytes);
            } else {
                widen(surface + static_cast<std::size_t>(s.from) * static_cast<std::size_t>(width), dst);
            }
            previous = dst;
        } else {
            const std::uint8_t* upper = surface + static_cast<std::size_t>(s.from) * static_cast<std::size_t>(width);
            mixRows(upper, upper + width, s.weight, dst);
            previous = nullptr;
        }
        if (!everything) addRow(written, layout_.y + oy);
    }
}
