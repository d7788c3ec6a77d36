#pragma once

#include "tools/standin-site/StageMovie.h"

#include <QPointF>

#include <string>
#include <utility>
#include <vector>

namespace standin {

// Small Flash movies that reach out of themselves: to a live video, to another movie, to data on the
// site and to the page's script. Each shows a colour of its own on StageMovie's stage, so that a
// screenshot tells it is showing, runs its script on its first frame and stops on its second; the
// data loader alone plays on until its data has come. They are SWF 10, so that the scripts find
// NetStream, Video.attachVideo and flash.external.ExternalInterface (SWF 8 and later). The addresses
// and names go into the movies as they are given.
class ConnectedMovies
{
public:
    static const SwfColour StreamPlayerColour;
    static const SwfColour LevelLoaderColour;
    static const SwfColour LevelMovieColour;
    static const SwfColour DataLoaderColour;
    static const SwfColour ExternalCallerColour;
    static const SwfColour CallbackOfferColour;

    // Where to look, as fractions of the stage's width and height from its top left corner. Every
    // movie here shows its own colour at OwnColourPoint, whatever it has loaded. The stream player
    // shows FlvStream's pictures as they are, pixel for pixel, over the bottom right quarter of the
    // stage: FlvStream::SteadyColour at SteadyPoint, one of FlvStream::ChangingColours at
    // ChangingPoint, the other a second later; until the first picture comes, the quarter shows the
    // player's own colour. The level movie, loaded into the level loader, shows
    // its colour over the same quarter, at LevelMoviePoint.
    static constexpr QPointF OwnColourPoint{0.25, 0.25};
    static constexpr QPointF SteadyPoint{0.625, 0.75};
    static constexpr QPointF ChangingPoint{0.875, 0.75};
    static constexpr QPointF LevelMoviePoint{0.75, 0.75};
    // The variable the data loader waits for.
    static constexpr const char *LoadedVariable = "value";

    // Plays the FLV at the address, as a live stream, in a Video named "video":
    //   nc = new NetConnection(); nc.connect(null); ns = new NetStream(nc); video.attachVideo(ns);
    //   ns.play(streamUrl);
    // NetStream resolves the address against the movie's own, and plays what it can as it comes.
    static std::string streamPlayer(const std::string &streamUrl);
    // Loads the movie at the address into level 1, over itself: loadMovieNum(movieUrl, 1).
    static std::string levelLoader(const std::string &movieUrl);
    // The movie for the level loader to load: its colour over the bottom right quarter of the stage.
    static std::string levelMovie();
    // Loads the variables at dataUrl into itself (loadVariablesNum(dataUrl, 0)), then looks for
    // LoadedVariable on every other frame; once it is there, requests
    // reportUrl + "?value=" + escape(value) in the background, as loadVariablesNum does, and stops.
    // Until it is there, nothing is requested.
    static std::string dataLoader(const std::string &dataUrl, const std::string &reportUrl);
    // Calls the page's function with the argument, then reports what it returned to the other:
    //   r = ExternalInterface.call(functionName, argument);
    //   ExternalInterface.call(reportFunctionName, "returned:" + r);
    // A function that returns nothing reports "returned:undefined"; a player without ExternalInterface
    // makes neither call. Given a marker address, requests it in the background (loadVariablesNum)
    // after both calls, so that a test sees the movie has made them, whether or not they reached the page.
    static std::string externalCaller(const std::string &functionName, const std::string &argument,
                                      const std::string &reportFunctionName, const std::string &markerUrl = {});
    // Calls the page's functions one after another, each with its argument, then reports what the last
    // returned: r = ExternalInterface.call(name, argument) for each; ExternalInterface.call(
    // reportFunctionName, "returned:" + r).
    static std::string externalCalls(const std::vector<std::pair<std::string, std::string>> &calls,
                                     const std::string &reportFunctionName);
    // Offers the page a function under the name, through ExternalInterface.addCallback(name, null, f),
    // where f(x) calls ExternalInterface.call(reportFunctionName, "called:" + x) and returns
    // "back:" + x. Given a marker address, requests it in the background right after the offer.
    static std::string callbackOffer(const std::string &callbackName, const std::string &reportFunctionName,
                                     const std::string &markerUrl = {});
    // Offers the page a function under the name; when the page calls it, it offers the other callback
    // as callbackOffer does and, at once, makes the calls of externalCalls: a page function called there
    // finds that callback, though the page has waited in its own call all the while.
    static std::string offerOnCall(const std::string &callbackName, const std::string &offeredName,
                                   const std::string &reportFunctionName,
                                   const std::vector<std::pair<std::string, std::string>> &calls);
};

} // namespace standin
