#include "platform/ui/SystemTexts.h"

#include "platform/foundation/Environment.h"
#include "platform/ui/UiApplication.h"

namespace tq {

namespace {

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
    }
    return {"", "", ""};
}

}  // namespace

std::string systemText(SystemText text, std::string_view languageCode) {
    const Words words = wordsOf(text);
    if (languageCode == "fr") return words.fr;
    if (languageCode == "es") return words.es;
    return words.en;
}

std::string systemText(SystemText text) {
    // A view made with no application around it speaks the platform's first language.
    if (!Environment::hasCurrent()) return systemText(text, "en");
    return systemText(text, UiApplication::shared().localization());
}

}  // namespace tq
