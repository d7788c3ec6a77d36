/*
 * Makes a self-contained HTML page that animates the race in the browser. playerMovie copies a
 * fixed template and replaces its two markers with the draw number and a JavaScript array of car
 * colours; the page's script does the rest without asking the server again.
 */
#include "tools/standin-site/PlayerMovie.h"

#include "tools/standin-site/CarColours.h"

namespace standin::pages {

namespace {
// The script seeds its own generator from the draw number, so each viewer of a draw gets the same
// sequence of car speeds, from 0.6 up to 1. On a canvas 800 pixels wide a car at speed 1 moves
// about 67 pixels a second and reaches its stop at w - 110 after some 10 seconds; a new race
// starts after 14.
const char *const MovieTemplate = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>live</title>
<style>html,body{margin:0;height:100%;overflow:hidden;background:#0b3d0b}canvas{display:block;width:100%;height:100%}</style>
</head><body><canvas id="race"></canvas>
<script>
(function () {
  var draw = @DRAW@;
  var colours = @COLOURS@;
  var canvas = document.getElementById('race');
  var context = canvas.getContext('2d');
  var seed = draw % 2147483647;
  function random() { seed = seed * 16807 % 2147483647; return (seed - 1) / 2147483646; }
  var speeds = [], start = performance.now();
  function newRace() {
    speeds = [];
    for (var i = 0; i < 10; ++i) speeds.push(0.6 + random() * 0.4);
    start = performance.now();
  }
  newRace();
  function frame(now) {
    var w = canvas.width = canvas.clientWidth, h = canvas.height = canvas.clientHeight;
    var t = (now - start) / 1000, lane = (h - 40) / 10;
    context.fillStyle = '#1e6b1e'; context.fillRect(0, 0, w, h);
    context.fillStyle = '#f5f5f5';
    for (var s = 0; s < w; s += 40) context.fillRect(s - (t * 120) % 40, h - 30, 20, 4);
    context.fillStyle = '#ffffff'; context.fillRect(w - 60, 30, 6, h - 60);
    for (var i = 0; i < 10; ++i) {
      var y = 30 + i * lane, x = Math.min(w - 110, 10 + t * speeds[i] * w / 12);
      context.fillStyle = '#2a7f2a'; context.fillRect(0, y + lane - 2, w, 2);
      context.fillStyle = colours[i];
      context.fillRect(x, y + lane * 0.2, 70, lane * 0.6);
      context.fillStyle = '#111'; context.fillRect(x + 8, y + lane * 0.75, 14, lane * 0.15); context.fillRect(x + 48, y + lane * 0.75, 14, lane * 0.15);
      context.fillStyle = i === 2 ? '#fff' : '#000'; context.font = 'bold ' + Math.max(10, lane * 0.45) + 'px sans-serif';
      context.fillText(String(i + 1), x + 28, y + lane * 0.62);
    }
    context.fillStyle = 'rgba(0,0,0,0.6)'; context.fillRect(0, 0, w, 26);
    context.fillStyle = '#fff'; context.font = '16px sans-serif';
    context.fillText('\u5e78\u8fd0\u8d5b\u8f66 \u7b2c' + draw + '\u671f  LIVE ' + new Date().toLocaleTimeString(), 10, 19);
    if (t > 14) newRace();
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();
</script></body></html>
)HTML";

// Replaces the first occurrence only. The marker must be in the text: otherwise find returns npos
// and replace throws std::out_of_range.
void fillIn(std::string &text, const std::string &marker, const std::string &value)
{
    text.replace(text.find(marker), marker.size(), value);
}
} // namespace

std::string playerMovie(std::int64_t drawNumber)
{
    std::string colours = "[";
    // A length above 1 means that a colour already follows the bracket, so every entry but the
    // first gets a comma before its quote.
    for (const RgbColour &colour : CarColours)
        colours += (colours.size() > 1 ? ",'" : "'") + colour.css() + "'";
    colours += "]";
    std::string html = MovieTemplate;
    fillIn(html, "@DRAW@", std::to_string(drawNumber));
    fillIn(html, "@COLOURS@", colours);
    return html;
}

} // namespace standin::pages
