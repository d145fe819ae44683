#pragma once

#include "audiofile/AudioOutputFile.h"
#include "audiofile/AudioReading.h"
#include "audiofile/AudioWriting.h"
#include "analysis/FileMeasurement.h"
#include "model/StopCheck.h"
#include "preflight/PairMatching.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace chanfold
{

// Every output of a run comes from one of these operations. The output format is
// the source's (chosen by its extension); what may change is the rate, the depth,
// the channel count and the level.
//
// No partial file ever carries an output name: each output is written to a hidden
// temporary file in its destination folder, flushed and checked, then renamed into
// place without replacing anything. A failed, refused or stopped write removes its
// temporary file. When the destination is already taken by another file of the
// run, a written output lands on the first free "name_N.ext" instead, and the
// outcome tells where it went.

// How a streamed mono conversion forms its one channel.
enum class MonoSource
{
    left = 0,
    right = 1,
    average = 2
};

// -0.01 dB: applied to every written sample of a source found clipped.
inline const double clipSafetyGain = std::pow (10.0, -0.01 / 20.0);

struct CopyOutcome
{
    bool copied = false;          // a new file was written
    bool alreadyExisted = false;  // a file was already at the destination and was left alone
    bool stopped = false;         // a stop request ended the copy; nothing was left behind
    juce::String reason;          // why nothing was copied, for the log

    bool succeeded() const noexcept { return copied || alreadyExisted; }
};

// A whole source held in memory.
struct WholeFile
{
    juce::AudioBuffer<float> buffer;
    int sampleRate = 0;           // rounded
    int bitsPerSample = 0;
    int numChannels = 0;
    juce::StringPairArray metadata;   // the values JUCE's reader took from the metadata
    SourceMetadata chunks;            // the metadata an output carries
};

// Byte copy of the source; a file already at the destination is left untouched
// (copies never move to another name).
CopyOutcome copyPreservingExisting (const juce::File& source, const juce::File& destination,
                                    const StopCheck& shouldStop = {});

// Reads every frame of every channel. Fails for no reader, a length outside
// 1 ... 2147483647 frames, a failed read, a stop request, or a file too large to
// hold in memory: the samples and one working copy of the same size must fit in
// three quarters of the physical memory.
bool readWholeFile (juce::AudioFormatManager& formats, const juce::File& source, WholeFile& out,
                    const StopCheck& shouldStop = {});

// 5-point Lagrange resampling with 8 guard copies of the last sample; output
// length targetRate / sourceRate x input length, rounded, at least 1 (an empty
// buffer stays empty). Equal rates, or a rate of 0 or less, give a copy. A stop
// request or a failed allocation gives a buffer without channels.
juce::AudioBuffer<float> resampleBuffer (const juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate,
                                         const StopCheck& shouldStop = {});

// A one-channel copy of a channel (index clamped to the buffer's channels).
juce::AudioBuffer<float> extractChannel (const juce::AudioBuffer<float>& buffer, int channel);

// (channel 0 + channel 1) x 0.5, or a copy of channel 0 for fewer than two channels.
juce::AudioBuffer<float> averageToMono (const juce::AudioBuffer<float>& buffer);

// Largest absolute sample of channel 0, or of channels 0 and 1 when asked.
double bufferPeak (const juce::AudioBuffer<float>& buffer, bool twoChannels);

// Writes all frames of the buffer as one new file (on the next free name when the
// destination is taken), with the metadata chunks given.
WriteOutcome writeBufferFile (const juce::File& destination, const juce::String& formatExtension,
                              const juce::AudioBuffer<float>& buffer, int sampleRate, int bitsPerSample,
                              const OutputMetadata& metadata, const StopCheck& shouldStop = {});

// The gain and level options every rewriting operation takes.
struct LevelOptions
{
    double chunkSeconds = 3.0;
    int targetBitDepth = 0;
    bool normaliseOn = false;
    double normaliseTargetDb = -3.0;
    double clipFactor = 1.0;      // clipSafetyGain for a clipped source, else 1
};

// A rewrite at the source's own rate, block by block; with toMono only channel 0
// is written. The normalisation peak is taken over two channels or channel 0.
WriteOutcome rewriteStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                              const juce::File& destination, bool toMono, const LevelOptions& options,
                              bool twoChannelPeak, const StopCheck& shouldStop = {});

// The same rewrite from a reader the caller opened, written in the format of
// formatExtension (the source's extension), carrying the metadata given.
WriteOutcome rewriteStreamedFrom (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                                  const juce::File& destination, bool toMono, const LevelOptions& options,
                                  bool twoChannelPeak, const StopCheck& shouldStop = {},
                                  const SourceMetadata& metadata = {});

// A stereo file to one channel at its own rate, formed by the MonoSource rule; the
// normalisation peak is that of the formed channel.
WriteOutcome convertToMonoStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                                    const juce::File& destination, MonoSource monoSource,
                                    const LevelOptions& options, const StopCheck& shouldStop = {});

// The peak of the mono channel the MonoSource rule forms, over the whole file; 0
// for a reader without channels or frames, a failed read or a stop request.
double derivedMonoPeak (juce::AudioFormatReader& reader, MonoSource monoSource, double chunkSeconds,
                        const StopCheck& shouldStop = {});

// Joins an L/R pair into one stereo file, padding the shorter side with silence,
// resampled when a target rate differs. Streamed in blocks: a first pass over both
// files finds the peaks the clip check and the normalisation need (only when one of
// them is on), the second writes.
WriteOutcome joinPairToStereo (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                               int targetSampleRate, int targetBitDepth, bool normaliseOn,
                               double normaliseTargetDb, bool detectClipped, const StopCheck& shouldStop = {});

// What a whole-file conversion makes of its source.
enum class WholeFileKind
{
    mono,           // the buffer as read, 1 channel
    keepLeft,       // one silent side: the left channel kept
    keepRight,      // one silent side: the right channel kept
    dualMono,       // channel 0, normalised by the peak of both channels before resampling
    pannedMono,     // the average of both channels
    stereo          // the buffer as read, 2 channels
};

// The whole-file path for a file whose sample rate changes: read, form the output
// channel(s), resample to targetSampleRate, normalise, apply the clip factor, write.
// It holds the file in memory several times over; runs use the streamed conversion
// below, which writes the same bytes.
WriteOutcome convertWholeFile (juce::AudioFormatManager& formats, const juce::File& source,
                               const juce::File& destination, WholeFileKind kind, int targetSampleRate,
                               const LevelOptions& options, const StopCheck& shouldStop = {});

// The same conversion streamed in blocks, in memory that does not grow with the
// file: a file of any length the reader can read converts. When normalising it
// first takes the peak in a streaming pass of its own.
WriteOutcome convertResampledStreamed (juce::AudioFormatManager& formats, const juce::File& source,
                                       const juce::File& destination, WholeFileKind kind, int targetSampleRate,
                                       const LevelOptions& options, const StopCheck& shouldStop = {});

//==============================================================================
// Staged outputs: written under their temporary names, then finished (flushed to disk
// and checked) and placed, each step when its owner chooses. A run writes files on
// several threads, finishes them on others (a flush to disk mostly waits) and places
// them in list order, so every output gets the name a one-file-at-a-time run would
// give it. An output never placed leaves nothing behind.

// Which channels of its source a streamed output writes.
enum class StreamForm
{
    allChannels,
    left,           // channel 0 (of a mono source too)
    right,          // channel 1 (channel 0 of a mono source)
    average         // (channel 0 + channel 1) x 0.5
};

StreamForm streamFormOf (MonoSource source) noexcept;
StreamForm streamFormOf (WholeFileKind kind) noexcept;

// What a form does to a source's channels, for the metadata it carries.
ChannelFold channelFoldOf (StreamForm form, int sourceChannels) noexcept;

// One streamed output.
struct StreamedWrite
{
    StreamForm form = StreamForm::allChannels;
    double gain = 1.0;              // skipped when within 1e-12 of 1 (it changes no sample)
    int bitsPerSample = 24;
    double chunkSeconds = 3.0;      // block length
    int outputRate = 0;             // above 0 and not the source's rate: resampled to it
};

struct StagedWrite
{
    WriteStatus status = WriteStatus::writeFailed;   // written: every sample is in the file
    std::unique_ptr<AudioOutputFile> file;
    bool finished = false;
    juce::String reason;                             // why it failed, for the log
    SourceLength length;                             // a join's left file, held against declared

    // The end of a staging whose output took every sample: written, with the
    // output kept, or stopped when a stop came at the end (the output is dropped).
    void end (std::unique_ptr<AudioOutputFile> output, bool stopped);

    // Finalises, flushes and checks a written output (once); false when there is no
    // good output to place.
    bool finish();

    // Places a good output (on the destination or the next free name), finishing it
    // first if need be; otherwise the status it ended with.
    WriteOutcome place();
};

struct StagedCopy
{
    CopyOutcome outcome;            // copied: every byte is in the file
    std::unique_ptr<SafeOutputFile> file;
    juce::File destination;
    bool finished = false;

    bool finish();

    // Places a good copy on its exact name (finishing it first if need be); a name
    // taken meanwhile counts as a file that already existed.
    CopyOutcome place();
};

// A streamed output of an open reader, in the format of formatExtension, carrying
// the source's metadata. A resampled output needs a source of at least one frame.
StagedWrite stageStreamed (juce::AudioFormatReader& reader, const juce::String& formatExtension,
                           const juce::File& destination, const StreamedWrite& write,
                           const SourceMetadata& metadata, const StopCheck& shouldStop = {});

// A byte copy (nothing is written when the destination already exists).
StagedCopy stageCopy (const juce::File& source, const juce::File& destination, const StopCheck& shouldStop = {});

// The join of an L/R pair, both passes.
StagedWrite stageJoin (juce::AudioFormatManager& formats, const LRPair& pair, const juce::File& destination,
                       int targetSampleRate, int targetBitDepth, bool normaliseOn, double normaliseTargetDb,
                       bool detectClipped, const StopCheck& shouldStop = {});

// The normalisation peak of a conversion of the given kind, from one pass over its
// source (see measureFile): the kept or formed channel's, or both channels' for
// stereo, after resampling when resampled; a dual-mono file's is both channels'
// before any resampling.
double normalisationPeak (const FileMeasurements& measured, WholeFileKind kind, bool resampled) noexcept;

// The bit depth a join is written with: the target when set, else the left file's,
// else the right file's, else 24.
int joinedBitDepth (int leftBits, int rightBits, int targetBitDepth) noexcept;

} // namespace chanfold
