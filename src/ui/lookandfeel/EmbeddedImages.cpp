/*
 * Each function fetches its picture through the cache by the address of its embedded bytes, so
 * calls while it is cached share one decoded image. Drawing into a returned image would therefore
 * change it for other users too.
 */
#include "ui/lookandfeel/EmbeddedImages.h"

#include "BinaryData.h"

namespace EmbeddedImages
{
    juce::Image background()
    {
        return juce::ImageCache::getFromMemory (BinaryData::CFD_BG_png, BinaryData::CFD_BG_pngSize);
    }

    juce::Image splash()
    {
        return juce::ImageCache::getFromMemory (BinaryData::CFD_SPLASH_png, BinaryData::CFD_SPLASH_pngSize);
    }

    juce::Image progressLogoWhite()
    {
        return juce::ImageCache::getFromMemory (BinaryData::cfd_progress_logo_white_png, BinaryData::cfd_progress_logo_white_pngSize);
    }

    juce::Image progressLogoPink()
    {
        return juce::ImageCache::getFromMemory (BinaryData::cfd_progress_logo_pink_png, BinaryData::cfd_progress_logo_pink_pngSize);
    }
}
