// Writes a deterministic benchmark sound library of about the asked size: drum kits
// of short one-shots (mono, genuine stereo, dual mono, panned, one-sided, L/R pairs),
// fixed-length loops that share their sizes (some starting on the same silence), a
// few long ambiences, some silent and clipped files, and byte copies of about 2% of
// the files, as WAV and AIFF at 16 and 24 bits. With --long it writes one long
// stereo file instead, block by block, for the resampling benchmark; with
// --compare-resampling it checks that the streamed conversion of a file writes the
// bytes the whole-file method writes.

#include "audiofile/AudioReading.h"
#include "common/SoundWriting.h"
#include "WholeFileReference.h"

#include <CLI/CLI.hpp>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
    using namespace toolsound;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // One-pole low-pass over noise: darker for a smaller coefficient.
    class ColouredNoise
    {
    public:
        ColouredNoise (std::uint32_t seed, float coefficient) : random (seed), k (coefficient) {}

        float next() noexcept
        {
            // Each step moves the state by the fraction k towards a new random value. With k =
            // 0.05 it keeps 95% of the old value, which smooths out fast changes; k = 0.9 follows
            // the noise almost directly. For k from 0 to 1 the state stays within the range of the
            // random values and zero.
            state += k * (random.bipolar() - state);
            return state;
        }

    private:
        Random random;
        float k;
        float state = 0.0f;
    };

    //==========================================================================
    // One-shots: a pitched body under a noise transient, each with its own decay.
    Channel hit (int kind, double rate, int frames, std::uint32_t seed)
    {
        // The same kind, rate, length and seed give the same samples, because both generators are
        // local. The peak is left as it falls, since Library::add() sets the level before writing.
        Channel out ((size_t) frames);
        Random r (seed);
        // The noise gets a seed derived from the sound's own, so it does not replay the values r
        // hands out for pitch and decay. Kind 2 uses the brighter setting.
        ColouredNoise noise (seed * 7 + 1, kind == 2 ? 0.9f : 0.35f);

        // Kinds 2 and 4 share the last range. They differ below, where kind 2 gets a very quiet 10
        // ms body and is nearly all noise.
        const double baseHz = kind == 0 ? r.between (42.0, 60.0)
                            : kind == 1 ? r.between (160.0, 240.0)
                            : kind == 3 ? r.between (80.0, 160.0)
                            : r.between (300.0, 900.0);
        const double sweep = kind == 0 ? 90.0 : kind == 3 ? 60.0 : 0.0;
        const double bodyDecay = kind == 0 ? 0.3 : kind == 2 ? 0.01 : r.between (0.05, 0.4);
        const double noiseDecay = kind == 2 ? r.between (0.02, 0.3) : kind == 1 ? 0.15 : 0.01;
        const double bodyLevel = kind == 2 ? 0.05 : 0.8;
        const double noiseLevel = kind == 2 ? 0.7 : kind == 1 ? 0.6 : 0.25;
        double phase = r.between (0.0, twoPi);

        for (int i = 0; i < frames; ++i)
        {
            const auto t = (double) i / rate;
            // The phase is summed step by step because the frequency changes; multiplying the
            // current frequency by the time would bend the pitch wrongly. Kind 0 with a base of 50
            // Hz starts at 140 Hz and is down to about 83 Hz after 40 ms.
            phase += twoPi * (baseHz + sweep * std::exp (-t / 0.04)) / rate;
            out[(size_t) i] = (float) (bodyLevel * std::sin (phase) * std::exp (-t / bodyDecay)
                                       + noiseLevel * noise.next() * std::exp (-t / noiseDecay));
        }

        return out;
    }

    // A bar-aligned pattern of hits: the same groove in every bar, optionally
    // starting on a rest (the first eighth note silent).
    Channel groove (double rate, int frames, double bpm, std::uint32_t seed, bool startsOnRest)
    {
        Channel out ((size_t) frames, 0.0f);
        Random r (seed);
        // A beat lasts 60 / bpm seconds and an eighth half of that: at 44100 Hz and 120 BPM this
        // is 11025 frames, so eight steps make a bar of 88200.
        const int eighth = (int) std::lround (rate * 30.0 / bpm);
        std::vector<int> pattern;

        // One pattern of eight steps serves all bars. Values from 0 to 3 select a voice below, so
        // the range drawn here and the number of voices must change together.
        for (int step = 0; step < 8; ++step)
            pattern.push_back (startsOnRest && step == 0 ? -1 : r.below (5) - 1);   // -1 rests

        // Each voice is rendered once and reused for all its steps, so its repeats are
        // sample-identical apart from their gain. It lasts two eighths and so rings into the
        // following step.
        std::vector<Channel> voices;
        for (int kind = 0; kind < 4; ++kind)
            voices.push_back (hit (kind, rate, eighth * 2, seed + (std::uint32_t) kind * 101));

        for (int start = 0, step = 0; start < frames; start += eighth, ++step)
        {
            const int kind = pattern[(size_t) (step % 8)];
            if (kind < 0)
                continue;

            const auto& v = voices[(size_t) kind];
            // The gain cycles through 0.5, 0.6 and 0.7 every three steps while the pattern repeats
            // every eight, so step 0 plays at 0.5 and step 8, the same hit one bar later, at 0.7.
            const auto gain = (float) (0.5 + 0.1 * (step % 3));

            // Hits are added, not assigned, because tails overlap the next step. A tail that
            // passes the end of the loop is cut there, which keeps the length exact.
            for (int i = 0; i < (int) v.size() && start + i < frames; ++i)
                out[(size_t) (start + i)] += gain * v[(size_t) i];
        }

        return out;
    }

    // A slowly breathing band of noise with a few drifting tones.
    Channel ambience (double rate, int frames, std::uint32_t seed)
    {
        Channel out ((size_t) frames);
        ColouredNoise noise (seed, 0.05f);
        Random r (seed + 5);
        const double tones[] = { r.between (100.0, 200.0), r.between (300.0, 500.0), r.between (700.0, 900.0) };
        // Different starting phases keep the three tones from rising together at the first sample.
        double phases[] = { 0.0, 1.0, 2.0 };

        for (int i = 0; i < frames; ++i)
        {
            const auto t = (double) i / rate;
            // The swell has a period of about 14 seconds and moves the noise between 0.4 and 2
            // times its level. It never reaches zero, so the noise does not drop out completely.
            double v = 2.0 * noise.next() * (0.6 + 0.4 * std::sin (twoPi * 0.07 * t));

            for (int k = 0; k < 3; ++k)
            {
                // Each tone wanders by 0.2% around its pitch over ten seconds. Adding k shifts the
                // three drifts against each other, so they do not rise and fall together.
                phases[k] += twoPi * tones[k] * (1.0 + 0.002 * std::sin (twoPi * 0.1 * t + k)) / rate;
                v += 0.08 * std::sin (phases[k]);
            }

            out[(size_t) i] = (float) v;
        }

        return out;
    }

    // The stereo forms a file can take: 0 mono, 1 genuine stereo, 2 dual mono,
    // 3 panned mono, 4 one side silent.
    std::vector<Channel> form (int kind, Channel signal, std::uint32_t seed, double rate)
    {
        switch (kind)
        {
            case 0: return { std::move (signal) };
            // Both channels are copies of one signal and therefore equal in every sample.
            case 2: return { signal, signal };

            case 3:
            {
                // The copy must be made before the signal is moved into the result. Halving it
                // leaves the right side about 6 dB below the left.
                auto quieter = signal;
                for (auto& v : quieter)
                    v *= 0.5f;
                return { std::move (signal), std::move (quieter) };
            }

            case 4:
            {
                Channel silent (signal.size(), 0.0f);
                return { std::move (signal), std::move (silent) };
            }

            default:
            {
                // The right side: the same source delayed a little, under its own noise.
                Channel right (signal.size());
                // Changing the seed gives the right side noise that does not repeat the sequence
                // of a generator started from the plain seed.
                ColouredNoise air (seed ^ 0x5bd1e995u, 0.5f);
                // 0.7 ms is 31 frames at 44100 Hz. Before that point the right side holds only its
                // own noise, because there is no earlier signal to read.
                const auto delay = (size_t) std::lround (rate * 0.0007);

                for (size_t i = 0; i < right.size(); ++i)
                    right[i] = 0.8f * (i >= delay ? signal[i - delay] : 0.0f) + 0.15f * air.next();

                // The loop above still reads signal, so it may be moved out only here.
                return { std::move (signal), std::move (right) };
            }
        }
    }

    //==========================================================================
    struct Library
    {
        juce::File root;
        // A fixed seed makes repeated runs draw the same values. The writers share this generator,
        // so an extra draw in one of them changes every later choice, including those of the
        // writers that follow.
        Random random { 20240611 };
        std::vector<juce::File> written;
        juce::int64 bytes = 0;
        juce::String error;

        // The sound is taken by value because it is rescaled here. On failure the message is
        // stored in error and nothing is counted, so written and bytes describe successful files.
        bool add (const juce::String& relativePath, Sound sound, int bits, double peakDb)
        {
            scaleToPeak (sound.channels, peakDb);
            const auto file = root.getChildFile (relativePath);

            if (! writeSound (file, sound, bits))
            {
                error = "Could not write " + file.getFullPathName();
                return false;
            }

            written.push_back (file);
            // The size is read back from disk and so includes the file headers; writeLoops() uses
            // this sum to decide when to stop.
            bytes += file.getSize();
            return true;
        }
    };

    bool writeKits (Library& lib, int kits)
    {
        const char* names[] = { "Kick", "Snare", "Hat", "Tom", "Perc" };

        for (int k = 1; k <= kits; ++k)
        {
            // This must be a reference: a copy would start from the same state for each kit and
            // hand out the same lengths and rolls again.
            auto& r = lib.random;
            const auto folder = "Kits/Kit " + juce::String (k).paddedLeft ('0', 2) + "/";
            // The three cycles of 5 and 4 kits mix the formats: kit 5 is 48 kHz, 24-bit AIFF, kit
            // 8 is 44.1 kHz, 16-bit WAV, and kit 20 is 48 kHz, 16-bit WAV.
            const double rate = k % 5 == 0 ? 48000.0 : 44100.0;
            const int bits = k % 4 == 0 ? 16 : 24;
            const juce::String ext = k % 4 == 1 ? ".aif" : ".wav";

            for (int n = 1; n <= 36; ++n)
            {
                const int kind = (n - 1) % 5;
                const auto seconds = kind == 0 ? r.between (0.4, 1.5) : kind == 2 ? r.between (0.1, 0.6) : r.between (0.2, 2.5);
                const auto frames = (int) std::lround (seconds * rate);
                // n stays below 1000, so the seeds of two numbered sounds never coincide and no
                // accidental duplicates arise from them.
                const auto seed = (std::uint32_t) (k * 1000 + n);
                const auto name = folder + names[kind] + " " + juce::String (n).paddedLeft ('0', 2);
                // A single roll chooses both the pairing and the stereo form, so the limits below
                // are cumulative percentages and must stay in rising order.
                const auto roll = r.below (100);

                if (roll < 6)
                {
                    // Two mono takes named as the halves of one stereo sound.
                    auto left = hit (kind, rate, frames, seed);
                    // Seed + 17 is also the seed of the sound 17 numbers later, but 17 is not a
                    // multiple of 5, so that one is of another kind and the content differs.
                    auto right = hit (kind, rate, frames, seed + 17);

                    if (! lib.add (name + " L" + ext, { rate, { std::move (left) } }, bits, -1.0)
                        || ! lib.add (name + " R" + ext, { rate, { std::move (right) } }, bits, -2.0))
                        return false;

                    continue;
                }

                // After the 6% of pairs this leaves 34% mono, 30% genuine stereo, 18% dual mono,
                // 6% panned and 6% one-sided. A roll of 75, for example, gives dual mono.
                const int stereoForm = roll < 40 ? 0 : roll < 70 ? 1 : roll < 88 ? 2 : roll < 94 ? 3 : 4;
                // Roll 99 also falls in the last group above, so the files set to 0 dB are
                // one-sided ones.
                const double peakDb = roll == 99 ? 0.0 : r.between (-6.0, -0.5);   // a few clipped files

                if (! lib.add (name + ext, { rate, form (stereoForm, hit (kind, rate, frames, seed), seed, rate) }, bits, peakDb))
                    return false;
            }
        }

        // Two silent files.
        return lib.add ("Kits/Kit 01/Silence.wav", { 44100.0, { Channel (22050, 0.0f), Channel (22050, 0.0f) } }, 24, 0.0)
            && lib.add ("Kits/Kit 02/Room tone.wav", { 44100.0, { Channel (44100, 0.0f) } }, 16, 0.0);
    }

    // Loops of one, two and four bars at three tempos: every loop of one length,
    // rate, depth and channel count has the same size.
    bool writeLoops (Library& lib, juce::int64 targetBytes)
    {
        const double tempos[] = { 90.0, 120.0, 140.0 };
        const int bars[] = { 1, 2, 4 };

        // The total is checked before each loop, so the last one may pass the target by up to its
        // own size. If the earlier files already reach the target, no loop is written.
        for (int n = 1; lib.bytes < targetBytes; ++n)
        {
            auto& r = lib.random;
            // The tempo changes with each n and the bar count with every third, so all nine
            // combinations occur within nine consecutive loops. Loop 1 is 120 BPM with one bar,
            // loop 3 is 90 BPM with two.
            const auto bpm = tempos[n % 3];
            const auto barCount = bars[(n / 3) % 3];
            const double rate = 44100.0;
            // Four beats per bar: two bars at 120 BPM are 176400 frames. The length depends on
            // tempo and bar count alone, which is what makes sizes repeat.
            const auto frames = (int) std::lround (rate * 60.0 / bpm * 4.0 * barCount);
            // Multiples of 6 are also multiples of 3, so the AIFF loops are all at 90 BPM.
            const bool aiff = n % 6 == 0;
            const bool startsOnRest = n % 7 == 0;
            // In each ten loops one is dual mono, one is mono and eight are genuine stereo.
            const int stereoForm = n % 10 == 0 ? 2 : n % 10 == 1 ? 0 : 1;
            // The offset keeps these seeds above those of the kits, which stay below 25000 for 24
            // kits.
            const auto seed = (std::uint32_t) (50000 + n);

            const auto path = "Loops/" + juce::String ((int) bpm) + " BPM/Loop " + juce::String (n).paddedLeft ('0', 3)
                            + " " + juce::String (barCount) + " bar" + (aiff ? ".aif" : ".wav");

            if (! lib.add (path, { rate, form (stereoForm, groove (rate, frames, bpm, seed, startsOnRest), seed, rate) },
                           24, r.between (-3.0, -0.3)))
                return false;
        }

        return true;
    }

    // Each file is built completely in memory before it is written, one float per sample and
    // channel, so the longest one sets the memory need of this step.
    bool writeLongFiles (Library& lib)
    {
        struct Long { const char* name; double rate; double seconds; int channels; };
        const Long longs[] = {
            { "Field/Forest dawn.wav", 48000.0, 150.0, 2 },
            { "Field/Harbour.wav", 48000.0, 120.0, 2 },
            { "Field/Hall tone.aif", 44100.0, 90.0, 2 },
            { "Field/Wind mono.wav", 96000.0, 60.0, 1 },
        };

        for (const auto& l : longs)
        {
            const auto frames = (int) std::lround (l.rate * l.seconds);
            // The channel count is needed to tell two files apart: 120 s at 48 kHz and 60 s at 96
            // kHz are both 5760000 frames. With it the mono file gets 5760001 and the stereo file
            // 5760002 and 5760003.
            const auto seed = (std::uint32_t) (frames + l.channels);
            Sound s { l.rate, {} };

            for (int c = 0; c < l.channels; ++c)
                s.channels.push_back (ambience (l.rate, frames, seed + (std::uint32_t) c));

            if (! lib.add (l.name, std::move (s), 24, -3.0))
                return false;
        }

        return true;
    }

    // Byte copies of about 2% of the files, in other folders.
    bool writeCopies (Library& lib)
    {
        // A copy of the list, because written grows in the loop: source refers into this vector
        // and must stay valid, and no copy should be chosen as the original of another.
        const auto originals = lib.written;
        // 900 files give 18 copies, and a small library still gets three.
        const auto count = juce::jmax (3, (int) originals.size() / 50);

        for (int i = 0; i < count; ++i)
        {
            // The same original may be drawn twice. The running number in front of the name keeps
            // its copies apart.
            const auto& source = originals[(size_t) lib.random.below ((int) originals.size())];
            const auto copy = lib.root.getChildFile ("Favourites/" + juce::String (i + 1).paddedLeft ('0', 2) + " "
                                                     + source.getFileName());

            // The folder has to exist before the file copy, so it is created first; on later
            // rounds it is already there and this still succeeds.
            if (! copy.getParentDirectory().createDirectory() || ! source.copyFileTo (copy))
            {
                lib.error = "Could not copy " + source.getFullPathName();
                return false;
            }

            lib.written.push_back (copy);
            lib.bytes += copy.getSize();
        }

        return true;
    }

    //==========================================================================
    // One long stereo file of noise under a slow tone, written a block at a time.
    bool writeLongStereo (const juce::File& file, double rate, double seconds, juce::String& error)
    {
        auto writer = openWriter (file, rate, 2, 24);

        if (writer == nullptr)
        {
            error = "Could not write " + file.getFullPathName();
            return false;
        }

        const auto total = (juce::int64) std::llround (rate * seconds);
        // Memory use stays at two blocks however long the file is, which is why this path does not
        // go through Library::add() with a whole sound.
        const int block = 65536;
        Channel left ((size_t) block), right ((size_t) block);
        // The generators and the phase live outside the block loop, so noise and tone continue
        // across block borders without a click. The two seeds make the sides differ.
        ColouredNoise a (11, 0.3f), b (12, 0.3f);
        double phase = 0.0;

        for (juce::int64 done = 0; done < total; done += block)
        {
            // The last block is usually shorter: 96000 frames are written as 65536 and then 30464.
            const auto n = (int) juce::jmin ((juce::int64) block, total - done);

            for (int i = 0; i < n; ++i)
            {
                phase += twoPi * 220.0 / rate;
                const auto tone = (float) (0.3 * std::sin (phase));
                // No scaling follows here. With noise between -1 and 1 the sum stays within 0.7
                // and cannot clip.
                left[(size_t) i] = tone + 0.4f * a.next();
                right[(size_t) i] = tone + 0.4f * b.next();
            }

            const float* channels[] = { left.data(), right.data() };

            if (! writer->writeFromFloatArrays (channels, 2, n))
            {
                error = "Could not write " + file.getFullPathName();
                return false;
            }
        }

        return true;
    }

    //==========================================================================
    // Converts the file to the rate with both methods, as stereo and as the average
    // of its sides, normalised and not, and compares the bytes written.
    bool compareResampling (const juce::File& file, int rate)
    {
        juce::AudioFormatManager formats;
        chanfold::registerAudioFormats (formats);
        // createTempFile() only chooses an unused name, so the folder must be created before the
        // conversions write into it.
        auto folder = juce::File::createTempFile ("chanfold-resampling");
        folder.createDirectory();
        bool allSame = true;
        int n = 0;

        for (const auto form : { chanfold::OutputForm::allChannels, chanfold::OutputForm::average })
            for (const bool normalise : { false, true })
            {
                chanfold::LevelOptions options;
                options.normaliseOn = normalise;
                options.normaliseTargetDb = -1.0;

                // The counter goes up here and is only read for the streamed file, so the two
                // outputs of one round carry the same number. Swapping the two calls would break
                // that pairing.
                const auto whole = chanfold::convertWholeFile (formats, file, folder.getChildFile ("w" + juce::String (++n) + ".wav"),
                                                               form, rate, options);
                const auto streamed = chanfold::writeAsRun (formats, file, folder.getChildFile ("s" + juce::String (n) + ".wav"),
                                                            form, options, rate);
                juce::MemoryBlock a, b;
                // The files are loaded only if both conversions succeeded, so a failure counts as
                // a difference and is reported with 0 bytes.
                const bool same = whole.succeeded() && streamed.succeeded()
                               && whole.destination.loadFileAsData (a) && streamed.destination.loadFileAsData (b) && a == b;

                std::cout << (form == chanfold::OutputForm::allChannels ? "stereo" : "average of the sides")
                          << (normalise ? ", normalised" : "") << ": streamed output "
                          << (same ? "identical to" : "DIFFERENT from") << " the whole-file method ("
                          << b.getSize() << " bytes)" << std::endl;
                // A mismatch does not end the loop: all four combinations are run and printed, and
                // one difference is enough to make the result false.
                allSame = allSame && same;
                // Deleting the outputs after each round keeps no more than one pair on the disk,
                // which matters for long files.
                whole.destination.deleteFile();
                streamed.destination.deleteFile();
            }

        folder.deleteRecursively();
        return allSame;
    }
}

int main (int argc, char** argv)
{
    CLI::App app { "Writes a benchmark sound library (or, with --long, one long stereo file)." };
    std::string target;
    int sizeMb = 1000;
    double longSeconds = 0.0;
    double longRate = 96000.0;

    app.add_option ("TARGET", target, "Library folder to create, or the file to write with --long")->required();
    app.add_option ("--size-mb", sizeMb, "Approximate library size in megabytes [1000]")->check (CLI::Range (50, 100000));
    app.add_option ("--long", longSeconds, "Write one 24-bit stereo file of this many seconds instead");
    app.add_option ("--rate", longRate, "Sample rate of the long file [96000]");
    int compareRate = 0;
    app.add_option ("--compare-resampling", compareRate, "Check the streamed conversion of TARGET to this rate "
                                                         "against the whole-file method");
    // Returns from main at this point for the help text or invalid arguments, so the code below
    // sees checked values.
    CLI11_PARSE (app, argc, argv);

    // A relative target is resolved against the working directory, while an absolute one is taken
    // as it is.
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (target));
    juce::String error;

    // The comparison takes precedence over --long and the library, and it reads the target instead
    // of writing it. The exit code is 0 when all outputs match.
    if (compareRate > 0)
        return compareResampling (path, compareRate) ? 0 : 1;

    if (longSeconds > 0.0)
    {
        if (! writeLongStereo (path, longRate, longSeconds, error))
        {
            std::cerr << error << std::endl;
            return 1;
        }

        std::cout << path.getFullPathName() << " " << path.getSize() << " bytes" << std::endl;
        return 0;
    }

    // A missing folder or an empty one is accepted. Existing content is refused, so the new files
    // do not mix with others and the totals printed at the end describe the whole folder.
    if (path.exists() && (! path.isDirectory() || path.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0))
    {
        std::cerr << "The folder must not exist or be empty: " << path.getFullPathName() << std::endl;
        return 1;
    }

    Library lib;
    lib.root = path;
    // The cast comes before the multiplication, because from 2148 megabytes on the product no
    // longer fits in an int.
    const auto targetBytes = (juce::int64) sizeMb * 1000000;

    // The order matters: loops fill whatever the kits and long files leave, up to 98% of the
    // target, and the copies come last so they can be drawn from all files. For 1000 MB the loops
    // stop at about 980 MB. A failed step skips the rest and leaves its message in lib.error,
    // while the files already written stay in place.
    const bool ok = writeKits (lib, 24) && writeLongFiles (lib)
                 && writeLoops (lib, targetBytes - targetBytes / 50) && writeCopies (lib);

    if (! ok)
    {
        std::cerr << lib.error << std::endl;
        return 1;
    }

    std::cout << lib.written.size() << " files, " << lib.bytes << " bytes in " << path.getFullPathName() << std::endl;
    return 0;
}
