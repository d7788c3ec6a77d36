/*
 * Gives the small test movies their common frame: start() sets up the writer, the movie adds its
 * content, and stopOnNextFrame() comes last, since it finishes the writer.
 */
#include "tools/standin-site/StageMovie.h"

#include "tools/standin-site/SwfActions.h"

namespace standin {

SwfWriter StageMovie::start(SwfColour background)
{
    SwfWriter swf(Width, Height, FramesPerSecond);
    swf.setBackgroundColour(background);
    return swf;
}

std::vector<SwfRectangle> StageMovie::wholeStage(SwfColour colour)
{
    return {{0, 0, Width, Height, colour}};
}

std::string StageMovie::stopOnNextFrame(SwfWriter &swf)
{
    swf.showFrame();
    swf.doAction(SwfActions().stop().bytes());
    swf.showFrame();
    return swf.finish();
}

} // namespace standin
