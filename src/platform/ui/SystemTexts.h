#pragma once

// The platform's own words (the back button's title, the share sheet's, a row's delete action, the
// video player's Done, and what a screen reader calls a control that draws only a picture), in the
// interface language the application settled (UiApplication::localization); English for a
// language the platform does not know.

#include <string>
#include <string_view>

namespace tq {

enum class SystemText {
    back, share, copyLink, cancel, deleteAction, done,
    // What a screen reader says for a control that draws only its picture, and for the window's own.
    previous, next, play, pause, close, home, refresh, search, directions, zoom, zoomIn, zoomOut, panorama, turnDevice,
    position,  // where a player stands in what it plays
    point,  // a map's pin: "Point 3, <its name>"
    outOf,  // a rating: "4.5 of 5"
};

std::string systemText(SystemText text, std::string_view languageCode);
// In the application's language now.
std::string systemText(SystemText text);
// The application's language now ("en", "fr", "es"...), as the platform's words follow it.
std::string systemLanguage();
// A number as the language writes it, with at most one decimal ("4.5", "4,5"; "4").
std::string systemNumber(double value);

}  // namespace tq
