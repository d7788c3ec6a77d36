#pragma once

class QWebEngineProfile;

// For the stream benchmark's baseline: the Flash emulator fetches a movie's web requests itself, from
// its player frame with the engine's own fetch, as it does on a plain page, where the viewer sends
// them over the channel to the embedding page. Everything else (the player page, the emulator, the
// movie, the window) stays the viewer's. The engine then holds the emulator to CORS: the answers must
// allow the player's origin (the stand-in's stream sends "Access-Control-Allow-Origin: *").
class EmulatorDirectFetch
{
public:
    // Before the profile's first page: a script in every player frame of its pages, run before the
    // player's own, keeps the engine's fetch for http and https addresses and hands the player's
    // fetch everything else. The player frame is a secure context and the stream is plain http, so
    // the profile's pages also run insecure content.
    static void installOn(QWebEngineProfile *profile);
};
