#include "widgets/column_fit.h"

#include <algorithm>
#include <numeric>

namespace widgets {

namespace {

// Takes `excess` from `widths`, never below `floors`: the widest columns are cut
// down to a common width first. What could not be taken.
int cutToLevel(std::vector<int>& widths, const std::vector<int>& floors, int excess) {
    const auto taken = [&](int level) {
        int sum = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            sum += std::max(0, widths[c] - std::max(level, floors[c]));
        }
        return sum;
    };
    const int total = taken(0);
    if (excess <= 0 || total == 0) {
        return excess;
    }
    if (excess >= total) {
        for (size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::min(widths[c], floors[c]);
        }
        return excess - total;
    }
    // The highest width level that still takes the excess.
    int low = 0;
    int high = *std::max_element(widths.begin(), widths.end());
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (taken(mid) >= excess) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // Cutting to the level may take a few pixels more than needed: those go back,
    // one each, to the first columns cut to the level.
    int back = taken(low) - excess;
    for (size_t c = 0; c < widths.size(); ++c) {
        const int cutTo = std::max(low, floors[c]);
        if (widths[c] > cutTo) {
            const int give = back > 0 && floors[c] <= low ? 1 : 0;
            back -= give;
            widths[c] = cutTo + give;
        }
    }
    return 0;
}

}  // namespace

std::vector<int> fitColumns(const std::vector<ColumnTexts>& columns, int room) {
    const size_t n = columns.size();
    std::vector<int> widths(n, 0);
    std::vector<int> texts(n, 0);     // no column goes below its texts in the first step
    std::vector<int> shortest(n, 0);  // nor below this in the second
    // A grid whose columns the user sizes by hand is laid out by him: the others show whole.
    const bool byHand = std::any_of(columns.begin(), columns.end(),
                                    [](const ColumnTexts& col) { return col.chosen > 0; });
    for (size_t c = 0; c < n; ++c) {
        const ColumnTexts& col = columns[c];
        if (col.chosen > 0) {
            widths[c] = texts[c] = shortest[c] = col.chosen;
            continue;
        }
        if (col.usual <= 0) {
            continue;  // hidden
        }
        texts[c] = std::max(col.title, col.data);
        widths[c] = std::max(col.usual, texts[c]);
        shortest[c] = col.freeText && !byHand ? col.title : texts[c];
    }
    // Where the view is too narrow even for that, it scrolls sideways whatever the free
    // texts give: they show whole as well.
    if (std::accumulate(shortest.begin(), shortest.end(), 0) > room) {
        shortest = texts;
    }
    const int excess = std::accumulate(widths.begin(), widths.end(), 0) - room;
    cutToLevel(widths, shortest, cutToLevel(widths, texts, excess));
    return widths;
}

}  // namespace widgets
