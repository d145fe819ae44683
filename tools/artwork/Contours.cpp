/*
 * Builds a smooth random landscape and turns sampled heights into contour lines. The constructor
 * draws the hills and the warp once from a seed, and heightAt() then reads them without changing
 * anything, so equal arguments give equal heights. traceContours() takes its field as a plain
 * function, samples it on a grid before tracing, and walks the cells once per level. It emits
 * loose two-point segments, so a long contour arrives as many separate subpaths.
 */
#include "Contours.h"

#include <cmath>
#include <vector>

TerrainField::TerrainField (int width, int height, juce::int64 seed)
{
    // The order of the draws is part of the result: five per hill, then the two phases. An added,
    // removed or moved draw changes the landscape for every seed.
    juce::Random random (seed);
    const auto w = (float) width, h = (float) height;
    const auto scale = std::sqrt (w * h);

    for (int i = 0; i < 22; ++i)
    {
        Hill hill;
        // Centres range from a tenth of the width outside the left edge to a tenth outside the
        // right, so slopes also run in from beyond the border.
        hill.x = random.nextFloat() * w * 1.2f - w * 0.1f;
        hill.y = random.nextFloat() * h * 1.2f - h * 0.1f;
        hill.sigma = scale * (0.06f + 0.22f * random.nextFloat());
        // The first factor gives the sign, hill or valley, and the second stretches it, so the
        // amplitude lies between -1.4 and 1.4.
        hill.amplitude = (random.nextFloat() * 2.0f - 1.0f) * (0.6f + 0.8f * random.nextFloat());
        hills.add (hill);
    }

    warpScale = scale * 0.035f;
    phaseA = random.nextFloat() * juce::MathConstants<float>::twoPi;
    phaseB = random.nextFloat() * juce::MathConstants<float>::twoPi;
}

float TerrainField::heightAt (float x, float y) const
{
    // A slow warp bends the otherwise round hills into ridges and spurs.
    const auto wx = x + warpScale * std::sin (y * 0.0071f + phaseA) + 0.6f * warpScale * std::sin ((x + y) * 0.013f);
    const auto wy = y + warpScale * std::cos (x * 0.0063f + phaseB) + 0.6f * warpScale * std::cos ((x - y) * 0.011f);

    float sum = 0.0f;

    for (const auto& hill : hills)
    {
        const auto dx = wx - hill.x, dy = wy - hill.y;
        sum += hill.amplitude * std::exp (-(dx * dx + dy * dy) / (2.0f * hill.sigma * hill.sigma));
    }

    return sum;
}

namespace
{
    juce::Point<float> crossing (juce::Point<float> a, float va, juce::Point<float> b, float vb, float level)
    {
        // Called for edges whose ends lie on different sides of the level, so vb - va is not zero.
        // With va 0.2, vb 0.6 and level 0.3, t is 0.25, a quarter of the way from a to b.
        const auto t = juce::jlimit (0.0f, 1.0f, (level - va) / (vb - va));
        return a + (b - a) * t;
    }
}

ContourPaths traceContours (const std::function<float (float, float)>& field,
                            int width, int height, float cell,
                            float firstLevel, float lastLevel, float levelStep, int indexEvery)
{
    // One more sample than cells, rounded up: width 100 with cell 8 gives 13 cells and 14 columns,
    // the last at x = 104. Lines can therefore run past the rectangle by less than a cell.
    const auto cols = (int) std::ceil ((float) width / cell) + 1;
    const auto rows = (int) std::ceil ((float) height / cell) + 1;

    std::vector<float> values ((size_t) (cols * rows));

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            values[(size_t) (r * cols + c)] = field ((float) c * cell, (float) r * cell);

    ContourPaths result;
    int levelIndex = 0;

    // The small tolerance keeps the last level when repeated float addition lands just above it.
    // levelStep must be positive for the loop to end.
    for (auto level = firstLevel; level <= lastLevel + 1.0e-6f; level += levelStep, ++levelIndex)
    {
        // Counting starts at 0, so the first level is an index line; with indexEvery 5 so are
        // levels 5 and 10. Zero or less sends all levels to plain.
        auto& path = (indexEvery > 0 && levelIndex % indexEvery == 0) ? result.index : result.plain;

        for (int r = 0; r + 1 < rows; ++r)
        {
            for (int c = 0; c + 1 < cols; ++c)
            {
                const auto v0 = values[(size_t) (r * cols + c)];           // top left
                const auto v1 = values[(size_t) (r * cols + c + 1)];       // top right
                const auto v2 = values[(size_t) ((r + 1) * cols + c + 1)]; // bottom right
                const auto v3 = values[(size_t) ((r + 1) * cols + c)];     // bottom left

                // One bit per corner above the level. A corner exactly on the level counts as
                // below, so each edge has a definite answer.
                const int mask = (v0 > level ? 1 : 0) | (v1 > level ? 2 : 0) | (v2 > level ? 4 : 0) | (v3 > level ? 8 : 0);

                if (mask == 0 || mask == 15)
                    continue;

                const juce::Point<float> p0 { (float) c * cell, (float) r * cell };
                const juce::Point<float> p1 { p0.x + cell, p0.y };
                const juce::Point<float> p2 { p0.x + cell, p0.y + cell };
                const juce::Point<float> p3 { p0.x, p0.y + cell };

                // Opposite edges run in the same direction, left to right or top to bottom, so two
                // neighbouring cells interpolate their shared edge from the same values in the
                // same order and their ends meet.
                const auto top    = [&] { return crossing (p0, v0, p1, v1, level); };
                const auto right  = [&] { return crossing (p1, v1, p2, v2, level); };
                const auto bottom = [&] { return crossing (p3, v3, p2, v2, level); };
                const auto left   = [&] { return crossing (p0, v0, p3, v3, level); };

                const auto segment = [&path] (juce::Point<float> a, juce::Point<float> b)
                {
                    path.startNewSubPath (a);
                    path.lineTo (b);
                };

                switch (mask)
                {
                    // A mask and its complement swap high and low but cut the same edges, so they
                    // share a segment.
                    case 1: case 14: segment (left(), top()); break;
                    case 2: case 13: segment (top(), right()); break;
                    case 3: case 12: segment (left(), right()); break;
                    case 4: case 11: segment (right(), bottom()); break;
                    case 6: case 9:  segment (top(), bottom()); break;
                    case 7: case 8:  segment (left(), bottom()); break;
                    case 5:
                    case 10:
                    {
                        // Saddle: decide by the centre value which corners connect.
                        const auto centre = 0.25f * (v0 + v1 + v2 + v3);
                        // With corners 1, 0, 1, 0 and level 0.4 the mask is 5 and the centre 0.5
                        // is high, so this is false: the segments cut off the two low corners and
                        // the high ones stay connected through the middle.
                        const bool joinTopLeft = (centre > level) == (mask == 10);

                        if (joinTopLeft)
                        {
                            segment (left(), top());
                            segment (right(), bottom());
                        }
                        else
                        {
                            segment (top(), right());
                            segment (left(), bottom());
                        }
                        break;
                    }
                    default: break;
                }
            }
        }
    }

    return result;
}
