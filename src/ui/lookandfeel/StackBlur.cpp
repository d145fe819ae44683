/*
 * Blurs an image in place with a stack blur, whose weights rise evenly to the centre pixel and
 * fall again. blurImage runs blurLine over every row and then over every column of the result, one
 * byte channel at a time. Running sums make the cost per pixel independent of the radius, and the
 * tables replace the division by the total weight with a multiplication and a shift.
 */
#include "ui/lookandfeel/StackBlur.h"

#include <array>
#include <vector>

namespace
{
    struct Tables
    {
        std::array<std::uint16_t, 255> mul {};
        std::array<std::uint8_t, 255> shr {};

        constexpr Tables()
        {
            // For each radius the shift is the largest for which 2^shift / (r + 1)^2
            // stays within 512; the multiplier is that quotient rounded up.
            for (int r = 0; r < 255; ++r)
            {
                // The weights for a radius add up to (r + 1)^2: for radius 2 they are 1, 2, 3, 2,
                // 1, which is 9.
                const std::uint64_t divisor = (std::uint64_t) (r + 1) * (std::uint64_t) (r + 1);
                int s = 0;

                while (((std::uint64_t) 1 << (s + 1)) <= 512 * divisor)
                    ++s;

                // For radius 2 the shift is 12 and 4096 / 9 rounds up to 456. A flat line of 255
                // has the sum 2295, and 2295 * 456 >> 12 is 255. Rounded down to 455 it would give
                // 254 and darken flat areas.
                mul[(size_t) r] = (std::uint16_t) (((std::uint64_t) 1 << s) / divisor
                                                   + ((((std::uint64_t) 1 << s) % divisor) != 0 ? 1 : 0));
                shr[(size_t) r] = (std::uint8_t) s;
            }
        }
    };

    constexpr Tables tables;

    // One line of `count` values of one channel, `stride` bytes apart.
    void blurLine (std::uint8_t* data, int count, int stride, int radius, std::vector<std::uint32_t>& stack,
                   std::vector<std::uint8_t>& line)
    {
        if (count <= 0)
            return;

        line.resize ((size_t) count);

        // Every source pixel is read from this copy, so writing results back into `data` cannot
        // disturb the input.
        for (int i = 0; i < count; ++i)
            line[(size_t) i] = data[(size_t) i * (size_t) stride];

        const int div = 2 * radius + 1;
        stack.assign ((size_t) div, 0);

        const std::uint64_t mul = tables.mul[(size_t) radius];
        const int shr = tables.shr[(size_t) radius];

        std::uint64_t sum = 0, sumIn = 0, sumOut = 0;

        // Left half of the stack (and its centre) repeat the first pixel.
        for (int i = 0; i <= radius; ++i)
        {
            const std::uint32_t p = line[0];
            stack[(size_t) i] = p;
            sum += (std::uint64_t) p * (std::uint64_t) (i + 1);
            sumOut += p;
        }

        for (int i = 1; i <= radius; ++i)
        {
            // Past the end the last pixel repeats, so lines shorter than the radius work too.
            const std::uint32_t p = line[(size_t) juce::jmin (i, count - 1)];
            stack[(size_t) (i + radius)] = p;
            sum += (std::uint64_t) p * (std::uint64_t) (radius + 1 - i);
            sumIn += p;
        }

        // `stack` is a ring of the 2 * radius + 1 pixels in the window, and `sp` is the slot of
        // its centre.
        int sp = radius;

        for (int x = 0; x < count; ++x)
        {
            data[(size_t) x * (size_t) stride] = (std::uint8_t) juce::jmin<std::uint64_t> (255, (sum * mul) >> shr);

            // Moving one pixel on lowers the weight of the centre and left half by one (sumOut)
            // and raises that of the right half and the new pixel by one (sumIn).
            sum -= sumOut;

            int oldest = sp + div - radius;
            if (oldest >= div)
                oldest -= div;

            sumOut -= stack[(size_t) oldest];

            const std::uint32_t incoming = line[(size_t) juce::jmin (x + radius + 1, count - 1)];
            stack[(size_t) oldest] = incoming;
            sumIn += incoming;
            sum += sumIn;

            if (++sp >= div)
                sp = 0;

            // The new centre changes sides: its weight falls from the next step on.
            sumOut += stack[(size_t) sp];
            sumIn -= stack[(size_t) sp];
        }
    }
}

namespace StackBlur
{
    std::uint16_t multiplier (int radius) noexcept { return tables.mul[(size_t) juce::jlimit (0, 254, radius)]; }
    std::uint8_t shift (int radius) noexcept       { return tables.shr[(size_t) juce::jlimit (0, 254, radius)]; }

    void blurImage (juce::Image& image, int radius)
    {
        if (! image.isValid())
            return;

        // Even a radius of 0 or 1 blurs with 2, and 254 is the last entry in the tables.
        radius = juce::jlimit (2, 254, radius);

        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
        const int channels = bitmap.pixelStride;
        std::vector<std::uint32_t> stack;
        std::vector<std::uint8_t> line;

        for (int y = 0; y < bitmap.height; ++y)
            for (int c = 0; c < channels; ++c)
                blurLine (bitmap.getLinePointer (y) + c, bitmap.width, bitmap.pixelStride, radius, stack, line);

        for (int x = 0; x < bitmap.width; ++x)
            for (int c = 0; c < channels; ++c)
                blurLine (bitmap.getPixelPointer (x, 0) + c, bitmap.height, bitmap.lineStride, radius, stack, line);
    }
}
