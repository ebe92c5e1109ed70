// SPDX-License-Identifier: GPL-3.0-or-later
// The picture in the window, made in one pass from the 16-colour surface straight into the
// window's pixels: each colour number goes through the palette once a surface row, each row is
// widened to the picture's width once, and the output rows that show the same surface row are
// copies of the first. The look is that of scaling up by whole multiples, nearest-neighbour
// (sharp), and then smoothly down to the 4:3 picture where the multiple overshoots it: an
// output row or column shows one surface row or column, or, where two meet, a mix of the two.
// The 16 colours make only 256 pairs, and a size has only a few weights of a mix, so the mixed
// colours are looked up in tables made when the colours or the size change, rather than mixed
// pixel by pixel; only where a mixed row meets a mixed column are two looked-up colours mixed.
// Only the output rows whose surface rows changed since the last picture are made again.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Where the picture goes in an output of the given size: the surface scaled to a 4:3 picture
// as large as fits, centred between black bars; and the whole multiples of the surface that
// the sharp nearest-neighbour step scales to before the smooth step down to the picture.
struct PictureLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int multipleX = 1;
    int multipleY = 1;
};
PictureLayout pictureLayout(int outputWidth, int outputHeight, int surfaceWidth, int surfaceHeight);

// 32-bit pixels of the output, pitch in pixels.
struct OutputPixels {
    std::uint32_t* pixels = nullptr;
    std::size_t pitch = 0;
    int width = 0;
    int height = 0;
};

// Output rows first..last (inclusive) that a drawing wrote.
struct RowSpan {
    int first = 0;
    int last = -1;
};

class PictureScaler {
public:
    // Draws the picture of the surface's visible rows (width x height colour numbers, row after
    // row) into the output, with the 16 colours given in the output's pixel format. Only rows
    // whose surface rows changed since the last drawing are written, unless the output's or
    // the surface's size changed or `everything` asks for all (the output was lost). The bars
    // around the picture are left alone, except that they are made black whenever the whole
    // picture is drawn. `written` receives the output rows written, in runs.
    void draw(const std::uint8_t* surface, int width, int height, const OutputPixels& out,
              const std::array<std::uint32_t, 16>& colours, bool everything, std::vector<RowSpan>& written);
    const PictureLayout& layout() const { return layout_; }
    // Forgets what was drawn: the next drawing draws everything.
    void forget() { shown_.clear(); }

    // Where an output column or row takes its colour: surface column (row) `from`, mixed with
    // the next one by weight/256 (0: `from` alone).
    struct Sample {
        int from = 0;
        int weight = 0;
    };
    // The samples of an output of `length` pixels showing `count` surface pixels, `multiple`
    // times each before the smooth step (none when the multiple fills the length exactly).
    static std::vector<Sample> samples(int count, int multiple, int length);

private:
    void layOut(int outW, int outH, int width, int height);
    void makeTables();
    const std::uint32_t* table(int weight) const { return tables_.data() + tableAt_[static_cast<std::size_t>(weight)]; }
    void widen(const std::uint8_t* row, std::uint32_t* out);
    void mixRows(const std::uint8_t* upper, const std::uint8_t* lower, int weight, std::uint32_t* out);

    PictureLayout layout_;
    int outW_ = -1, outH_ = -1, width_ = -1, height_ = -1;
    std::vector<Sample> columns_, rows_;
    bool wholeColumns_ = false;                // every column a plain copy, multipleX each
    std::array<std::uint32_t, 16> colours_{};  // as given to the drawing being made
    std::vector<std::uint8_t> shown_;          // the surface rows of the last drawing
    std::vector<std::uint8_t> changed_;        // per surface row, in the drawing being made
    // Per output column: its surface column, and where its weight's table starts.
    std::vector<int> columnFrom_, columnTable_;
    // Per weight of a mix in use (of the columns or the rows), a table of the 256 pairs of colour
    // numbers (first << 4 | second), mixed; weight 0 gives the first colour alone.
    std::array<std::size_t, 256> tableAt_{};
    std::vector<std::uint32_t> tables_;
    std::vector<std::uint8_t> pairs_;  // a surface row's pairs of neighbours, as the tables take them
};
