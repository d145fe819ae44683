#pragma once

#include "model/StopCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace chanfold
{

// Whole-file levels of both sides of a stereo file and whether one side is silent
// while the other carries signal.
struct SilentSideResult
{
    bool silentSideFound = false;
    int keptSide = -1;              // -1 none, 0 LEFT, 1 RIGHT
    double leftPeakDb = -999.0;
    double rightPeakDb = -999.0;
    double leftRmsDb = -999.0;
    double rightRmsDb = -999.0;
};

// The chunked judgement of a stereo file.
struct StereoFieldResult
{
    bool isDualMono = false;
    bool isPannedMono = false;
    double medianCorrelation = 0.0;
    double medianSideMidDb = 0.0;
    double panDiffDb = 0.0;
    double durationSeconds = 0.0;
    bool panLeft = false;
    int panPercent = 0;
    int activeChunks = 0;
    int silentChunks = 0;
    int totalChunks = 0;
};

namespace StereoFieldConstants
{
    inline const double silenceGate = std::pow (10.0, -4.5);
    inline constexpr double midSideScale = 0.7071067811865475;
    inline constexpr double varianceFloor = 1e-12;
    inline constexpr double correlationGuard = 1e-12;
    inline constexpr double ratioGuard = 1e-20;
    inline constexpr double silentSideDb = -90.0;
    inline constexpr double activeSideDb = -80.0;
    inline constexpr double minimumPanDb = 1.0;
    inline constexpr double panFullScaleDb = 24.0;
}

// Whole-file peak and RMS levels of both sides of a stereo file, fed blocks of its
// two channels, and whether one side is silent while the other carries signal.
class SilentSideMeter
{
public:
    void add (const float* left, const float* right, int numFrames) noexcept;

    SilentSideResult result() const;

private:
    friend class StereoFieldMeter;

    double peakL = 0, peakR = 0, sumL2 = 0, sumR2 = 0;
    juce::int64 frames = 0;
};

// The parameters of the stereo-field judgement (from the run settings).
struct StereoFieldOptions
{
    double chunkSeconds = 3.0;
    double corrThreshold = 0.99;
    double midSideTrigger = -50.0;
    double pannedMonoMaxDiffDb = 0.0;
};

// The chunked stereo-field measurement, fed blocks of a stereo file's two channels.
// A chunk ends every chunkFrames frames counted from the first frame fed, however
// the blocks are cut; finish() closes the last, shorter chunk and judges.
class StereoFieldMeter
{
public:
    explicit StereoFieldMeter (juce::int64 chunkFrames);
    ~StereoFieldMeter();

    // With a silent-side meter given, feeds it the same frames in the same loop (the
    // sums it keeps are its own, whole-file ones).
    void add (const float* left, const float* right, int numFrames, SilentSideMeter* alsoSide = nullptr);

    // The judgement by the medians. durationSeconds is left for the caller to fill.
    // Call once, after the last block.
    StereoFieldResult finish (const StereoFieldOptions& options, bool silentSideFound);

    // Running sums of one chunk, in double.
    struct Sums
    {
        juce::int64 frames = 0;
        double peak = 0, sumL = 0, sumR = 0, sumL2 = 0, sumR2 = 0, sumLR = 0, sumMid2 = 0, sumSide2 = 0;
    };

private:
    struct Lists;

    juce::int64 chunkFrames;
    std::unique_ptr<Sums> chunk;
    std::unique_ptr<Lists> lists;
};

// The verdicts (dual mono, panned mono and its percentage) from a result's measured
// numbers: its medians, level difference and active chunks. A result without an
// active chunk is neither. The numbers depend on the file and the chunk length
// alone, so one measurement can be judged again with other thresholds.
void judgeStereoField (StereoFieldResult& result, const StereoFieldOptions& options, bool silentSideFound);

// Finds a silent side by whole-file peak and RMS levels. A stop request, a file
// that is not a readable stereo file or a buffer that cannot be allocated gives
// the not-measured result.
SilentSideResult detectSilentSide (juce::AudioFormatManager& formats, const juce::File& file,
                                   double chunkSeconds, const StopCheck& shouldStop = {});

// Cuts a stereo file into chunks of chunkSeconds, ignores silent chunks and judges
// dual and panned mono by the medians of correlation, side/mid ratio and level
// difference. silentSideFound is what detectSilentSide found (false if not run).
StereoFieldResult analyseStereoField (juce::AudioFormatManager& formats, const juce::File& file,
                                      double chunkSeconds, double corrThreshold, double midSideTrigger,
                                      double pannedMonoMaxDiffDb, bool silentSideFound,
                                      const StopCheck& shouldStop = {});

// Middle value of the sorted list; mean of the two middle values for an even count; 0 when empty.
double median (std::vector<double> values);

} // namespace chanfold
