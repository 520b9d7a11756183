#pragma once
// The words the code writes into the interface (level labels, "FULL", the seconds and
// time-unit suffixes, the Matrix buttons, the quest and popup texts) go through here: a
// thin layer over the engine's term tables that looks a term up in the current language
// and falls back to the term itself. Texts placed in the scenes are translated by the
// labels themselves as they wake.
//
// A run plays in English unless a language was chosen for it (`--language`, or the
// debug panel's grid, which then reloads the scene): the level manager applies that
// choice each time a level is built, so the panel's pick survives its own reload.
#include <string>
#include <string_view>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/ui/UIEvent.h"

class LocalizationController : public Tolvar::Core::Singleton<LocalizationController> {
public:
    const char* TypeName() const override { return "LocalizationController"; }

    /// Created empty and never raised: kept for listeners that wait for a language change.
    Engine::UIEvent<> TranslationEvent;

    /// The translation of `term` in the current language, in display order.
    static std::string GetTranslation(std::string_view term);

    static std::string CONTINUE() { return GetTranslation("CONTINUE"); }
    static std::string CLAIM() { return GetTranslation("CLAIM"); }
    static std::string FULL() { return GetTranslation("FULL"); }
    static std::string LEVEL() { return GetTranslation("Level"); }
    static std::string JOIN() { return GetTranslation("JOIN"); }
    static std::string CHALLENGE() { return GetTranslation("CHALLANGE"); }
    static std::string SEC() { return GetTranslation("Sec"); }
    static std::string DAY() { return GetTranslation("D"); }
    static std::string HOUR() { return GetTranslation("H"); }
    static std::string MINUTE() { return GetTranslation("M"); }

    static bool IsCurrentLanguageEnglish();
    /// Applies the run's language: English unless one was chosen for the run.
    static void SetLanguage();

    /// The language for the rest of the run (the debug panel's grid, `--language`); false,
    /// with nothing changed, for a code no table has.
    static bool ChooseForRun(std::string_view code);
    /// Codes of the languages shipped, English first.
    static std::vector<std::string> LanguageCodes();

private:
    static inline std::string chosen_;
};
