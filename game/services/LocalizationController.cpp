/*
 * Passes term lookups and language changes to the engine's localization tables, and remembers the
 * language chosen for the run.
 */
#include "game/services/LocalizationController.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Localization.h"

EVADE_REGISTER_COMPONENT(LocalizationController, "LocalizationController")

std::string LocalizationController::GetTranslation(std::string_view term) {
    return Engine::Localization::Get().Translate(term);
}

bool LocalizationController::IsCurrentLanguageEnglish() { return Engine::Localization::Get().CurrentName() == "English"; }

// An empty choice, or one the tables refuse, ends in English.
void LocalizationController::SetLanguage() {
    Engine::Localization& library = Engine::Localization::Get();
    if (chosen_.empty() || !library.SetCurrent(chosen_)) library.SetCurrent("en");
}

bool LocalizationController::ChooseForRun(std::string_view code) {
    if (!Engine::Localization::Get().SetCurrent(code)) return false;
    // Stored only once the tables accept the code, so a refused one keeps the earlier choice.
    chosen_ = std::string(code);
    return true;
}

std::vector<std::string> LocalizationController::LanguageCodes() { return Engine::Localization::Get().Codes(); }
