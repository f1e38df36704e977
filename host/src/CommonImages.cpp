/*
 * Draws the host's button icons from line strokes and keeps each one in two looks, normal then
 * disabled, side by side in one 16 x 16 image list. The constructor draws and adds every image in
 * the table and records in first_ the list index of each id's normal image, with -1 for ids that
 * have none. Find answers the list handle and both indexes, the disabled one being the normal
 * index plus one. Every bitmap starts filled with the mask colour, so that AddMasked leaves all
 * unstroked pixels transparent.
 */
#include "CommonImages.h"

#include <initializer_list>
#include <utility>

#include <wcl/Bitmap.h>
#include <wcl/Graphics.h>

namespace zqhost {

namespace {

using Stroke = std::initializer_list<std::pair<int, int>>;

// The ids that the plug-ins ask for: 1 OK, 2 Cancel and Close, 3 up,
// 4 down, 7 delete, 8 new, 10 help, 14 export.
struct Image {
    std::int32_t id;
    wcl::TColor color;
    std::initializer_list<Stroke> strokes;
};

const Image kImages[] = {
    {1, wcl::clGreen, {{{3, 8}, {6, 11}, {12, 4}}, {{3, 9}, {6, 12}, {12, 5}}}},
    {2, wcl::clMaroon, {{{4, 4}, {12, 12}}, {{12, 4}, {4, 12}}, {{5, 4}, {12, 11}}, {{11, 4}, {4, 11}}}},
    {3, wcl::clNavy, {{{8, 3}, {8, 13}}, {{4, 7}, {8, 3}, {12, 7}}}},
    {4, wcl::clNavy, {{{8, 3}, {8, 13}}, {{4, 9}, {8, 13}, {12, 9}}}},
    {7, wcl::clMaroon, {{{4, 5}, {12, 5}}, {{5, 5}, {5, 13}, {11, 13}, {11, 5}}, {{7, 3}, {9, 3}}}},
    {8, wcl::clBlack, {{{4, 2}, {10, 2}, {12, 4}, {12, 14}, {4, 14}, {4, 2}}, {{10, 2}, {10, 4}, {12, 4}}}},
    {10, wcl::clNavy, {{{5, 5}, {6, 3}, {10, 3}, {11, 5}, {8, 8}, {8, 10}}, {{8, 12}, {8, 14}}}},
    {14, wcl::clNavy, {{{9, 3}, {3, 3}, {3, 13}, {9, 13}}, {{6, 8}, {14, 8}}, {{11, 5}, {14, 8}, {11, 11}}}},
};

constexpr wcl::TColor kMask = wcl::clFuchsia;

wcl::TBitmap Draw(const Image& image, bool disabled) {
    wcl::TBitmap bitmap(16, 16);
    bitmap.Fill(kMask);
    wcl::TCanvas& canvas = bitmap.Canvas();
    // The disabled look is the classic embossed grey: a white copy one pixel down and right.
    for (int pass = disabled ? 0 : 1; pass < 2; ++pass) {
        int shift = pass == 0 ? 1 : 0;
        canvas.Pen().Color = disabled ? (pass == 0 ? wcl::clWhite : wcl::clGray) : image.color;
        for (const Stroke& stroke : image.strokes) {
            // Each stroke is a polyline: a move to its first point, then lines to the rest, so a
            // stroke may not be empty.
            auto point = stroke.begin();
            canvas.MoveTo(point->first + shift, point->second + shift);
            for (++point; point != stroke.end(); ++point) canvas.LineTo(point->first + shift, point->second + shift);
        }
    }
    return bitmap;
}

}  // namespace

CommonImages::CommonImages() {
    // Ids index first_ directly, so every id in the table must lie from 0 to 15.
    for (auto& first : first_) first = -1;
    for (const Image& image : kImages) {
        // The disabled look is added right after the normal one, which is what makes Find's normal
        // + 1 hold. Id 1 takes indexes 0 and 1, and id 2 takes 2 and 3.
        first_[image.id] = list_.AddMasked(Draw(image, false), kMask);
        list_.AddMasked(Draw(image, true), kMask);
    }
}

bool CommonImages::Find(std::int32_t imageId, wcl::HIMAGELIST& list, std::int32_t& normal,
                        std::int32_t& disabled) const {
    // Out-of-range ids are refused before first_ is indexed.
    if (imageId < 0 || imageId >= 16 || first_[imageId] < 0) return false;
    list = list_.Handle();
    normal = first_[imageId];
    disabled = normal + 1;
    return true;
}

}  // namespace zqhost
