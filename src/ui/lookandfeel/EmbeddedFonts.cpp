#include "ui/lookandfeel/EmbeddedFonts.h"

#include "BinaryData.h"

namespace
{
    juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

namespace EmbeddedTypefaces
{
    // Function-local statics: concurrent first calls still create one object.
    juce::Typeface::Ptr montserratMedium()
    {
        static const juce::Typeface::Ptr face = load (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
        return face;
    }

    juce::Typeface::Ptr montserratLight()
    {
        static const juce::Typeface::Ptr face = load (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize);
        return face;
    }

    juce::Typeface::Ptr montserratBold()
    {
        static const juce::Typeface::Ptr face = load (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize);
        return face;
    }

    juce::Typeface::Ptr jostBlack()
    {
        static const juce::Typeface::Ptr face = load (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);
        return face;
    }

    juce::Typeface::Ptr mono()
    {
        static const juce::Typeface::Ptr face = load (BinaryData::DejaVuSansMono_ttf, BinaryData::DejaVuSansMono_ttfSize);
        return face;
    }
}

void preloadTypefaces()
{
    EmbeddedTypefaces::montserratMedium();
    EmbeddedTypefaces::montserratLight();
    EmbeddedTypefaces::montserratBold();
    EmbeddedTypefaces::jostBlack();
    EmbeddedTypefaces::mono();
}

// JUCE 7 builds a font around a typeface object and takes the font's name and
// style from that face; the height is set afterwards.
juce::Font monoFont (float height)
{
    preloadTypefaces();
    return juce::Font (EmbeddedTypefaces::mono()).withHeight (height);
}

juce::Font mediumFont (float height)
{
    preloadTypefaces();
    return juce::Font (EmbeddedTypefaces::montserratMedium()).withHeight (height);
}

juce::Font boldFont (float height)
{
    preloadTypefaces();
    return juce::Font (EmbeddedTypefaces::montserratBold()).withHeight (height);
}

juce::Typeface::Ptr typefaceForFont (const juce::Font& font)
{
    preloadTypefaces();
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        // JUCE 7 names a face by family and style ("Montserrat" + "Light"), so
        // the style counts as part of the name here.
        if (name.contains ("light") || font.getTypefaceStyle().toLowerCase().contains ("light"))
            return EmbeddedTypefaces::montserratLight();

        return font.isBold() ? EmbeddedTypefaces::montserratBold() : EmbeddedTypefaces::montserratMedium();
    }

    if (name.contains ("jost"))
        return EmbeddedTypefaces::jostBlack();

    if (name.contains ("menlo") || name.contains ("dejavu sans mono"))
        return EmbeddedTypefaces::mono();

    return EmbeddedTypefaces::montserratMedium();
}
