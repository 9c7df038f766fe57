#pragma once

// The platform's own words (the back button's title, the share sheet's, a row's delete action, the
// video player's Done),
// in the interface language the application settled (UiApplication::localization); English for a
// language the platform does not know.

#include <string>
#include <string_view>

namespace tq {

enum class SystemText { back, share, copyLink, cancel, deleteAction, done };

std::string systemText(SystemText text, std::string_view languageCode);
// In the application's language now.
std::string systemText(SystemText text);

}  // namespace tq
