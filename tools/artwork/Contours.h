#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A smooth height field made of a fixed, seeded set of hills and valleys with a
// gentle domain warp, so its level lines look like a topographic map.
class TerrainField
{
public:
    TerrainField (int width, int height, juce::int64 seed);

    float heightAt (float x, float y) const;

private:
    struct Hill { float x, y, sigma, amplitude; };

    juce::Array<Hill> hills;
    float warpScale = 1.0f;
    float phaseA = 0.0f, phaseB = 0.0f;
};

// Level lines of a height field over the rectangle (0, 0, width, height),
// traced with marching squares on a grid of `cell` pixels. Every line segment of
// level `firstLevel + k * levelStep` (k = 0, 1, ...) up to `lastLevel` is added to
// the path of its class: index lines (every `indexEvery`-th level) or plain lines.
struct ContourPaths
{
    juce::Path plain;
    juce::Path index;
};

ContourPaths traceContours (const std::function<float (float, float)>& field,
                            int width, int height, float cell,
                            float firstLevel, float lastLevel, float levelStep, int indexEvery);
