#include "app/ChanfoldApplication.h"

START_JUCE_APPLICATION (ChanfoldApplication)
