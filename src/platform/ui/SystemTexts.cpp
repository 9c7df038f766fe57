/*
 * Maps each SystemText to fixed English, French and Spanish words and picks one set by language
 * code. When no code is given, the code comes from the running application, or is "en" when there
 * is none. systemNumber formats a value to one decimal place, using the language's decimal mark.
 */
#include "platform/ui/SystemTexts.h"

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Environment.h"
#include "platform/ui/UiApplication.h"

namespace tq {

namespace {

// One string literal per supported language; systemText copies the chosen one into a std::string.
struct Words {
    const char* en;
    const char* fr;
    const char* es;
};

Words wordsOf(SystemText text) {
    switch (text) {
        case SystemText::back: return {"Back", "Retour", "Volver"};
        case SystemText::share: return {"Share", "Partager", "Compartir"};
        case SystemText::copyLink: return {"Copy link", "Copier le lien", "Copiar enlace"};
        case SystemText::cancel: return {"Cancel", "Annuler", "Cancelar"};
        case SystemText::deleteAction: return {"Delete", "Supprimer", "Eliminar"};
        case SystemText::done: return {"Done", "Terminé", "Listo"};
        case SystemText::previous: return {"Previous", "Précédent", "Anterior"};
        case SystemText::next: return {"Next", "Suivant", "Siguiente"};
        case SystemText::play: return {"Play", "Lire", "Reproducir"};
        case SystemText::pause: return {"Pause", "Pause", "Pausa"};
        case SystemText::close: return {"Close", "Fermer", "Cerrar"};
        case SystemText::home: return {"Home", "Accueil", "Inicio"};
        case SystemText::refresh: return {"Refresh", "Actualiser", "Actualizar"};
        case SystemText::search: return {"Search", "Rechercher", "Buscar"};
        case SystemText::directions: return {"Directions", "Itinéraire", "Cómo llegar"};
        case SystemText::zoom: return {"Zoom", "Zoom", "Ampliar"};
        case SystemText::zoomIn: return {"Zoom in", "Zoom avant", "Acercar"};
        case SystemText::zoomOut: return {"Zoom out", "Zoom arrière", "Alejar"};
        case SystemText::panorama: return {"360° view", "Vue à 360°", "Vista de 360°"};
        case SystemText::turnDevice: return {"Turn the device", "Tourner l’appareil", "Girar el dispositivo"};
        case SystemText::position: return {"Position", "Position", "Posición"};
        case SystemText::point: return {"Point", "Point", "Punto"};
        case SystemText::outOf: return {"of", "sur", "de"};
    }
    // Reached only for a value outside the named enumerators, and then every language gets an
    // empty string.
    return {"", "", ""};
}

}  // namespace

std::string systemText(SystemText text, std::string_view languageCode) {
    const Words words = wordsOf(text);
    // Only the exact codes "fr" and "es" choose those words, so any other code, "fr-CA" among
    // them, gets English.
    if (languageCode == "fr") return words.fr;
    if (languageCode == "es") return words.es;
    return words.en;
}

std::string systemText(SystemText text) { return systemText(text, systemLanguage()); }

std::string systemLanguage() {
    // A view made with no application around it speaks the platform's first language.
    return Environment::hasCurrent() ? UiApplication::shared().localization() : "en";
}

std::string systemNumber(double value) {
    // Rounds to tenths, halves away from zero (4.25 gives 43 tenths). NaN and infinities print as
    // "0".
    const long tenths = std::isfinite(value) ? std::lround(value * 10) : 0;
    std::string text = std::to_string(tenths / 10);
    // Integer division drops the sign between -1 and 0: -0.5 gives -5 tenths, -5 / 10 is 0, so the
    // minus is put back to give "-0.5".
    if (tenths < 0 && tenths > -10) text = "-" + text;
    // A whole result such as 4.0 prints as "4". Otherwise the tenth digit follows "." in English
    // and "," in any other language, so 4.5 in French is "4,5". For -4.5, -45 % 10 is -5, and labs
    // makes it 5.
    if (tenths % 10 != 0) text += (systemLanguage() == "en" ? "." : ",") + std::to_string(std::labs(tenths % 10));
    return text;
}

}  // namespace tq
