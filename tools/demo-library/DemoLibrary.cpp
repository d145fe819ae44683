// Writes a small, deterministic demo sound library: a folder of synthesized WAV and
// AIFF files that shows every kind of file Chanfold tells apart (dual mono, panned
// mono, one silent side, genuine stereo, an L/R pair of mono files, a duplicate, a
// silent file, a clipped file and a plain mono file).

#include "common/SoundWriting.h"

#include <CLI/CLI.hpp>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
    using namespace toolsound;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Noise with its low end taken down: each value minus `tilt` times the one
    // before (a tilt of 1 is the first difference, mostly top end).
    class TiltedNoise
    {
    public:
        TiltedNoise (std::uint32_t seed, float tiltAmount) : noise (seed), tilt (tiltAmount) {}

        float next() noexcept
        {
            const auto n = noise.bipolar();
            const auto tilted = n - tilt * previous;
            previous = n;
            return tilted;
        }

    private:
        Random noise;
        float tilt;
        float previous = 0.0f;
    };

    int frames (double seconds, double sampleRate)
    {
        return (int) std::lround (seconds * sampleRate);
    }

    Channel scaledBy (Channel samples, double db)
    {
        const auto gain = (float) std::pow (10.0, db / 20.0);
        for (auto& v : samples)
            v *= gain;
        return samples;
    }

    //==========================================================================
    // Drums

    // A pitch-swept sine with a short noise click.
    Channel kick (double sampleRate, double seconds)
    {
        Channel out ((size_t) frames (seconds, sampleRate));
        Random click (7);
        double phase = 0.0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto frequency = 45.0 + 85.0 * std::exp (-t / 0.045);
            phase += twoPi * frequency / sampleRate;

            out[i] = (float) (std::sin (phase) * std::exp (-t / 0.32)
                              + 0.35 * click.bipolar() * std::exp (-t / 0.004));
        }

        return out;
    }

    // Two decaying tones under a brighter decaying noise burst; the seed makes each
    // side of the pair its own take.
    Channel snare (double sampleRate, double seconds, std::uint32_t seed, double toneShift)
    {
        Channel out ((size_t) frames (seconds, sampleRate));
        TiltedNoise noise (seed, 0.6f);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto bright = noise.next();

            const auto tone = std::sin (twoPi * 185.0 * toneShift * t) + 0.6 * std::sin (twoPi * 330.0 * toneShift * t);
            out[i] = (float) (0.55 * tone * std::exp (-t / 0.07) + 0.7 * bright * std::exp (-t / 0.16));
        }

        return out;
    }

    // Eight closed hats on a straight eighth-note grid at 120 bpm, accents on the beat.
    Channel hats (double sampleRate, double seconds)
    {
        Channel out ((size_t) frames (seconds, sampleRate));
        TiltedNoise noise (31, 1.0f);
        const auto step = frames (0.25, sampleRate);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto hit = (int) i / step;
            const auto t = (double) ((int) i % step) / sampleRate;
            const auto accent = (hit % 2 == 0) ? 1.0 : 0.55;

            const auto high = noise.next();

            out[i] = (float) (0.5 * accent * high * std::exp (-t / 0.028));
        }

        return out;
    }

    // A long decaying noise wash, driven past full scale so that it clips.
    Channel crash (double sampleRate, double seconds, std::uint32_t seed)
    {
        Channel out ((size_t) frames (seconds, sampleRate));
        TiltedNoise noise (seed, 0.8f);

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto bright = noise.next();

            const auto swell = std::min (1.0, t / 0.01);
            out[i] = juce::jlimit (-1.0f, 1.0f, (float) (1.4 * bright * swell * std::exp (-t / 0.9)));
        }

        return out;
    }

    //==========================================================================
    // Pads

    struct PadVoice
    {
        std::vector<double> notesHz;
        double detuneCents = 0.0;    // each note is a pair of partials this far apart
        double lfoHz = 0.2;
        double lfoPhase = 0.0;
        std::uint32_t phaseSeed = 1; // starting phases of the partials
        double airDb = -120.0;       // level of a soft noise bed, below the chord
        std::uint32_t airSeed = 1;
    };

    // A chord of slightly detuned sine pairs with a second harmonic, a slow level LFO,
    // a soft attack and a long release.
    Channel pad (double sampleRate, double seconds, const PadVoice& voice)
    {
        Channel out ((size_t) frames (seconds, sampleRate));

        struct Partial { double step, phase, level; };
        std::vector<Partial> partials;
        Random phases (voice.phaseSeed);
        const auto spread = std::pow (2.0, voice.detuneCents / 1200.0);

        for (auto hz : voice.notesHz)
            for (auto [ratio, level] : { std::pair { 1.0, 1.0 }, std::pair { spread, 0.8 }, std::pair { 2.0, 0.25 } })
                partials.push_back ({ twoPi * hz * ratio / sampleRate, (phases.bipolar() + 1.0) * juce::MathConstants<double>::pi, level });

        Random air (voice.airSeed);
        const auto airGain = std::pow (10.0, voice.airDb / 20.0);
        const auto attack = 0.6, release = 1.2;

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            double sum = 0.0;

            for (auto& p : partials)
            {
                sum += p.level * std::sin (p.phase);
                p.phase += p.step;
            }

            const auto lfo = 1.0 + 0.3 * std::sin (twoPi * voice.lfoHz * t + voice.lfoPhase);
            const auto envelope = std::min ({ 1.0, t / attack, (seconds - t) / release });
            out[i] = (float) (sum * lfo * std::max (0.0, envelope) + airGain * air.bipolar());
        }

        return out;
    }

    // A minor ninth chord on A.
    const std::vector<double> warmChord { 110.0, 164.81, 261.63, 392.0, 493.88 };
    // An open fifths chord on D, higher up.
    const std::vector<double> glassChord { 293.66, 440.0, 587.33, 880.0, 1318.51 };
    // A low drone on F.
    const std::vector<double> droneChord { 43.65, 87.31, 130.81, 174.61 };

    //==========================================================================
    // Writing

    struct DemoFile
    {
        const char* path;         // relative to the library folder
        int bitsPerSample;
        std::function<Sound()> make;
    };

    Sound stereo (double sampleRate, Channel left, Channel right, double peakDb)
    {
        Sound s { sampleRate, { std::move (left), std::move (right) } };
        scaleToPeak (s.channels, peakDb);
        return s;
    }

    Sound mono (double sampleRate, Channel samples, double peakDb)
    {
        Sound s { sampleRate, { std::move (samples) } };
        scaleToPeak (s.channels, peakDb);
        return s;
    }

    std::vector<DemoFile> demoFiles()
    {
        constexpr double rate44 = 44100.0, rate48 = 48000.0;

        return {
            // Both channels carry the very same kick: dual mono.
            { "Drums/Kick.wav", 24, [=] {
                  auto k = kick (rate44, 2.0);
                  return stereo (rate44, k, k, -1.0);
              } },

            // The two halves of one snare, stored as two mono files.
            { "Drums/Snare L.wav", 24, [=] { return mono (rate44, snare (rate44, 1.5, 11, 1.0), -1.5); } },
            { "Drums/Snare R.wav", 24, [=] { return mono (rate44, snare (rate44, 1.5, 12, 1.015), -1.8); } },

            // A plain mono file.
            { "Drums/Hat Closed.wav", 16, [=] { return mono (rate44, hats (rate44, 2.0), -6.0); } },

            // Genuine stereo, hard clipped at full scale.
            { "Drums/Crash Clipped.wav", 16, [=] {
                  return Sound { rate44, { crash (rate44, 3.0, 21), crash (rate44, 3.0, 22) } };
              } },

            // Genuine stereo: each side has its own voicing, detune, LFO and noise bed.
            { "Pads/Warm Pad.wav", 24, [=] {
                  PadVoice left { warmChord, 6.0, 0.17, 0.0, 101, -48.0, 201 };
                  PadVoice right { warmChord, 9.0, 0.23, 2.1, 102, -48.0, 202 };
                  right.notesHz.push_back (659.25);   // an added E on the right only
                  return stereo (rate48, pad (rate48, 6.0, left), pad (rate48, 6.0, right), -3.0);
              } },

            // One signal, the right side 6 dB below the left: panned mono, leaning left.
            { "Pads/Soft Pad Panned.wav", 24, [=] {
                  auto p = pad (rate48, 6.0, { warmChord, 5.0, 0.2, 0.0, 103, -120.0, 1 });
                  return stereo (rate48, p, scaledBy (p, -6.0), -3.0);
              } },

            // One signal, the left side 9 dB below the right: panned mono, leaning right.
            { "Pads/Glass Pad.aif", 24, [=] {
                  auto p = pad (rate48, 6.0, { glassChord, 4.0, 0.31, 0.7, 104, -120.0, 1 });
                  return stereo (rate48, scaledBy (p, -9.0), p, -3.0);
              } },

            // Sound on the left, digital silence on the right.
            { "Pads/Drone One Side.aiff", 16, [=] {
                  auto d = pad (rate44, 6.0, { droneChord, 3.0, 0.11, 0.0, 105, -120.0, 1 });
                  return stereo (rate44, d, Channel (d.size(), 0.0f), -4.0);
              } },

            // Two seconds of nothing at all.
            { "Silence.wav", 16, [=] {
                  const auto n = (size_t) frames (2.0, rate44);
                  return Sound { rate44, { Channel (n, 0.0f), Channel (n, 0.0f) } };
              } },
        };
    }

    // A file written above, copied byte for byte under another name.
    struct DuplicateFile
    {
        const char* original;
        const char* copy;
    };

    constexpr DuplicateFile duplicates[] = { { "Drums/Kick.wav", "Drums/Kick copy.wav" } };

    //==========================================================================
    bool isUsableFolder (const juce::File& folder, juce::String& error)
    {
        if (! folder.exists())
            return true;

        if (! folder.isDirectory())
        {
            error = "Not a folder: " + folder.getFullPathName();
            return false;
        }

        if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0)
        {
            error = "The folder is not empty: " + folder.getFullPathName();
            return false;
        }

        return true;
    }

    bool writeLibrary (const juce::File& folder, juce::String& error)
    {
        if (! folder.createDirectory() || ! folder.isDirectory())
        {
            error = "Could not create the folder: " + folder.getFullPathName();
            return false;
        }

        for (const auto& demo : demoFiles())
        {
            const auto file = folder.getChildFile (demo.path);

            if (! writeSound (file, demo.make(), demo.bitsPerSample))
            {
                error = "Could not write " + file.getFullPathName();
                return false;
            }
        }

        for (const auto& d : duplicates)
        {
            const auto copy = folder.getChildFile (d.copy);

            if (! folder.getChildFile (d.original).copyFileTo (copy))
            {
                error = "Could not write " + copy.getFullPathName();
                return false;
            }
        }

        return true;
    }
}

int main (int argc, char** argv)
{
    CLI::App app { "Writes a small demo sound library of synthesized WAV and AIFF files." };
    std::string folderArgument;
    app.add_option ("FOLDER", folderArgument, "Folder to create (must not exist, or be empty)")->required();
    CLI11_PARSE (app, argc, argv);

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (folderArgument));
    juce::String error;

    if (! isUsableFolder (folder, error) || ! writeLibrary (folder, error))
    {
        std::cerr << error << std::endl;
        return 1;
    }

    std::cout << folder.getFullPathName() << std::endl;
    return 0;
}
