#pragma once

#include <QString>

// The live player written into the video page's body: a Flash object for the movie at the player
// address, sized to the live browser, with an <embed> inside for browsers that take that instead.
// One line, attributes in a fixed order, exactly as the video host's player expects it.
QString PlayerMarkup(int width, int height);
